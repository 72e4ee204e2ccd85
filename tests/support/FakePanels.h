#pragma once

#include "platform/Panel.h"

#include <vector>

namespace nolta::testing {

// Records what the controller does to a window.
struct PanelRecord {
    Rect frame;
    bool visible = false;
    bool ignoresMouseEvents = false;
    int orderFrontCount = 0;
    int orderOutCount = 0;
    std::vector<bool> redisplays;
};

class FakePanel final : public Panel {
public:
    explicit FakePanel(PanelRecord& record) : record_(record) {}
    void setFrame(const Rect& frame, bool redisplay) override
    {
        record_.frame = frame;
        record_.redisplays.push_back(redisplay);
    }
    void orderFront() override
    {
        record_.visible = true;
        ++record_.orderFrontCount;
    }
    void orderOut() override
    {
        record_.visible = false;
        ++record_.orderOutCount;
    }
    void setIgnoresMouseEvents(bool ignores) override { record_.ignoresMouseEvents = ignores; }

private:
    PanelRecord& record_;
};

class FakePanelFactory final : public PanelFactory {
public:
    PanelRecord notch;
    PanelRecord sensor;
    PanelRecord edgeLight;
    std::function<void()> sensorOnEnter;
    Color edgeLightColor;
    std::vector<std::string> creationOrder;

    std::unique_ptr<Panel> makeNotchPanel(const NotchRootViewInputs&) override
    {
        creationOrder.push_back("notch");
        notch.ignoresMouseEvents = true;  // click-through at creation
        return std::make_unique<FakePanel>(notch);
    }
    std::unique_ptr<Panel> makeSensorPanel(std::function<void()> onEnter) override
    {
        creationOrder.push_back("sensor");
        sensorOnEnter = std::move(onEnter);
        return std::make_unique<FakePanel>(sensor);
    }
    std::unique_ptr<Panel> makeEdgeLightPanel(std::shared_ptr<NotchModel>, Color color) override
    {
        creationOrder.push_back("edgeLight");
        edgeLightColor = color;
        edgeLight.ignoresMouseEvents = true;
        return std::make_unique<FakePanel>(edgeLight);
    }
};

}  // namespace nolta::testing
