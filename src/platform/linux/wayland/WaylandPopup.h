#pragma once

#include "platform/linux/wayland/WaylandLayerSurface.h"

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QSize>

#include <functional>
#include <memory>

namespace nolta {

class WaylandDisplay;

// A popup of a layer-shell surface, such as a menu: at the wished top-left corner where it fits on the
// output (the compositor moves it otherwise), taking the pointer for itself until it is dismissed, by the
// compositor (a click elsewhere) or by its owner destroying it.
class WaylandPopup {
public:
    // `at`: global logical pixels (y down); made with the seat's last button press, which a grab needs.
    WaylandPopup(WaylandDisplay& display, WaylandLayerSurface& parent, QPoint at, QSize size);
    ~WaylandPopup();
    WaylandPopup(const WaylandPopup&) = delete;
    WaylandPopup& operator=(const WaylandPopup&) = delete;

    // As WaylandLayerSurface's: a picture of the popup's size once the compositor has placed it.
    QImage* beginDraw();
    void endDraw(const QRegion& damage);
    std::function<void()> readyToDraw;

    // In the popup's coordinates.
    WaylandLayerSurface::PointerEvents pointer;
    // The compositor took the popup away; it shows no more.
    std::function<void()> dismissed;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace nolta
