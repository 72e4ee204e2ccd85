/*
 * Makes the notch, sensor and edge light panels, and popups on the notch's surface. The sensor is
 * a plain record: its panel owns it and writes frame and visibility, and a callback given to the
 * notch panel reads it for each position it receives. The factory holds it weakly, so the two
 * panels can be made in either order and the sensor ends with its panel. The callback also uses
 * the factory itself, which must therefore outlive those calls.
 */
#include "platform/linux/wayland/WaylandPanelFactory.h"

#include "platform/linux/qt/GlobalCoordinates.h"
#include "platform/linux/qt/QtPanelFactory.h"
#include "platform/linux/wayland/WaylandBandPanel.h"
#include "platform/linux/wayland/WaylandPanel.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace nolta {

struct WaylandPanelFactory::Sensor {
    QRectF frame;  // Qt's global coordinates
    bool shown = false;
    std::function<void()> onEnter;
};

namespace {

class SensorPanel final : public Panel {
public:
    explicit SensorPanel(std::shared_ptr<WaylandPanelFactory::Sensor> sensor) : sensor_(std::move(sensor)) {}
    // Stored in Qt's coordinates so that the notch's callback can compare it directly with the
    // position it gets.
    void setFrame(const Rect& frame, bool) override { sensor_->frame = GlobalCoordinates::toQt(frame); }
    void show() override { sensor_->shown = true; }
    void hide() override { sensor_->shown = false; }
    void setInputTransparent(bool) override {}
    void setShape(PanelShape) override {}
    void shapeChanged() override {}

private:
    std::shared_ptr<WaylandPanelFactory::Sensor> sensor_;
};

}  // namespace

WaylandPanelFactory::WaylandPanelFactory(WaylandDisplay& display, WaylandInput& input)
    : display_(display), input_(input)
{
    QtPanelFactory::prepareQtQuick();
}

WaylandPanelFactory::~WaylandPanelFactory() = default;

std::unique_ptr<Panel> WaylandPanelFactory::makeNotchPanel()
{
    auto panel = std::make_unique<WaylandPanel>(display_, input_, [this](QPointF global) {
        // The lock keeps the record alive while onEnter runs, even if that call destroys the
        // sensor panel.
        auto sensor = sensor_.lock();
        if (sensor && sensor->shown && sensor->onEnter && sensor->frame.contains(global)) {
            sensor->onEnter();
        }
    });
    panel->setInputTransparent(true);
    notch_ = panel.get();
    places_.addViewPlace(*panel, *panel->window().contentItem());
    return panel;
}

std::unique_ptr<Panel> WaylandPanelFactory::makeSensorPanel(std::function<void()> onEnter)
{
    auto sensor = std::make_shared<Sensor>();
    sensor->onEnter = std::move(onEnter);
    // A later sensor takes the place of an earlier one here; only the newest is consulted.
    sensor_ = sensor;
    return std::make_unique<SensorPanel>(std::move(sensor));
}

std::unique_ptr<Panel> WaylandPanelFactory::makeEdgeLightPanel()
{
    auto panel = std::make_unique<WaylandBandPanel>(display_, edgeLightSurfaces);
    places_.addPicturePanel(*panel, *panel);
    return panel;
}

std::unique_ptr<WaylandLayerSurface> WaylandPanelFactory::makePopup(QPoint at, QSize size, std::function<void()> done)
{
    if (!notch_) {
        return nullptr;
    }
    return std::make_unique<WaylandLayerSurface>(display_, notch_->surface(), QRect(at, size), std::move(done));
}

}  // namespace nolta
