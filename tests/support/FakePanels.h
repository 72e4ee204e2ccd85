/*
 * Writes each call on a fake window into a record owned by the factory, so a test can still read
 * the state after the window is gone. The factory and the views append to one shared list, which
 * shows the order of making and hosting across both. Windows and views hold references into the
 * factory, so it must outlive them.
 */
#pragma once

#include "Notch/NotchViews.h"
#include "platform/Panel.h"

#include <optional>
#include <string>

#include <vector>

namespace nolta::testing {

// Records what the controller does to a window.
struct PanelRecord {
    // Set by the FakePanel constructor and not cleared when the window is destroyed, so after that
    // it must not be dereferenced.
    const Panel* panel = nullptr;  // the window made
    Rect frame;
    bool visible = false;
    bool inputTransparent = false;
    int showCount = 0;
    int hideCount = 0;
    // One entry per `setFrame`, so the size also tells how often the frame was set.
    std::vector<bool> redisplays;
    PanelShape shape;
    int shapeChanges = 0;
    // Stays empty until the area is first set, which tells "not set" from an empty rectangle.
    std::optional<Rect> pointerArea;
    std::optional<Rect> largestFrame;
};

class FakePanel final : public Panel {
public:
    explicit FakePanel(PanelRecord& record) : record_(record) { record_.panel = this; }
    void setFrame(const Rect& frame, bool redisplay) override
    {
        record_.frame = frame;
        record_.redisplays.push_back(redisplay);
    }
    void show() override
    {
        record_.visible = true;
        // Counts calls, not changes: showing a visible window adds one too.
        ++record_.showCount;
    }
    void hide() override
    {
        record_.visible = false;
        ++record_.hideCount;
    }
    void setInputTransparent(bool ignores) override { record_.inputTransparent = ignores; }
    void setShape(PanelShape shape) override { record_.shape = std::move(shape); }
    void shapeChanged() override { ++record_.shapeChanges; }
    void setPointerArea(const Rect& area) override { record_.pointerArea = area; }
    void setLargestFrame(const Rect& frame) override { record_.largestFrame = frame; }

private:
    PanelRecord& record_;
};

class FakePanelFactory final : public PanelFactory {
public:
    // Each kind of window has one record; making the same kind again carries on its counts and
    // replaces only `panel`.
    PanelRecord notch;
    PanelRecord sensor;
    PanelRecord edgeLight;
    std::function<void()> sensorOnEnter;
    // What was made and hosted, in order: "notch", "root view", "sensor", "edgeLight", "edge-light view".
    std::vector<std::string> creationOrder;

    std::unique_ptr<Panel> makeNotchPanel() override
    {
        creationOrder.push_back("notch");
        // Set here because the FakePanel constructor writes only `panel`; it holds until
        // `setInputTransparent` changes it.
        notch.inputTransparent = true;  // click-through at creation
        return std::make_unique<FakePanel>(notch);
    }
    std::unique_ptr<Panel> makeSensorPanel(std::function<void()> onEnter) override
    {
        creationOrder.push_back("sensor");
        // The test calls this itself to play the pointer entering the sensor.
        sensorOnEnter = std::move(onEnter);
        return std::make_unique<FakePanel>(sensor);
    }
    std::unique_ptr<Panel> makeEdgeLightPanel() override
    {
        creationOrder.push_back("edgeLight");
        edgeLight.inputTransparent = true;
        return std::make_unique<FakePanel>(edgeLight);
    }
};

// Records which views were hosted in which window.
class FakeNotchViews final : public NotchViews {
public:
    explicit FakeNotchViews(std::vector<std::string>& order) : order_(order) {}

    Panel* rootViewPanel = nullptr;
    NotchRootViewInputs rootViewInputs;
    Panel* edgeLightViewPanel = nullptr;
    Color edgeLightColor;

    void hostRootView(Panel& panel, const NotchRootViewInputs& inputs) override
    {
        order_.push_back("root view");
        rootViewPanel = &panel;
        rootViewInputs = inputs;
    }
    // The model is ignored and not kept, so this fake does not prolong its life.
    void hostEdgeLightView(Panel& panel, std::shared_ptr<NotchModel>, Color color) override
    {
        order_.push_back("edge-light view");
        edgeLightViewPanel = &panel;
        edgeLightColor = color;
    }

private:
    std::vector<std::string>& order_;
};

}  // namespace nolta::testing
