#pragma once

#include "platform/Panel.h"
#include "platform/linux/qt/PanelPlaces.h"

#include <QPoint>
#include <QSize>

#include <functional>
#include <memory>

namespace nolta {

class WaylandDisplay;
class WaylandInput;
class WaylandPanel;
class WaylandLayerSurface;

// The three windows as layer-shell surfaces: the notch's with its views, the edge light's bands. The drag
// sensor has no surface of its own: the closed notch's surface watches the hover zone, which holds the
// sensor, and hands the file drags arriving over the sensor's frame to it.
class WaylandPanelFactory final : public PanelFactory {
public:
    WaylandPanelFactory(WaylandDisplay& display, WaylandInput& input);
    ~WaylandPanelFactory() override;

    std::unique_ptr<Panel> makeNotchPanel() override;
    std::unique_ptr<Panel> makeSensorPanel(std::function<void()> onEnter) override;
    std::unique_ptr<Panel> makeEdgeLightPanel() override;

    // Where the views of the notch panel made here go; the edge light's surfaces paint a picture instead.
    const PanelPlaces& places() const { return places_; }

    static constexpr int edgeLightSurfaces = 4;

    // A popup of the notch's surface (a menu of its views) with its top left at `at`, Qt's global
    // coordinates; `done` runs when the compositor takes it away. None before the notch panel is made.
    std::unique_ptr<WaylandLayerSurface> makePopup(QPoint at, QSize size, std::function<void()> done);

    struct Sensor;

private:
    WaylandDisplay& display_;
    WaylandInput& input_;
    std::weak_ptr<Sensor> sensor_;
    WaylandPanel* notch_ = nullptr;  // lives for the whole run once made
    PanelPlaces places_;
};

}  // namespace nolta
