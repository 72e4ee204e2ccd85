#pragma once

#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSocketNotifier;
struct wl_display;

namespace nolta {

class WaylandLayerSurface;

// Nolta's own connection to the Wayland compositor, beside Qt's: the globals a layer-shell panel needs,
// the outputs, and the seat's pointer and drags, each routed to the surface of Nolta's it concerns.
// Everything runs on the main thread; no call waits for the compositor except connect().
class WaylandDisplay {
public:
    // Connects to WAYLAND_DISPLAY and reads the globals and the outputs (two round trips). Empty without a
    // compositor or when it offers no zwlr_layer_shell_v1, wl_compositor, wl_shm or wl_seat.
    static std::unique_ptr<WaylandDisplay> connect();
    ~WaylandDisplay();
    WaylandDisplay(const WaylandDisplay&) = delete;
    WaylandDisplay& operator=(const WaylandDisplay&) = delete;

    // The compositor's outputs, in logical pixels of its global space (y down).
    struct Output {
        std::string name;  // "HEADLESS-1", "eDP-1", … (empty until the compositor names it)
        QRect frame;
    };
    std::vector<Output> outputs() const;

    // Where the pointer is, in global logical pixels, while it is over one of Nolta's surfaces; none otherwise.
    std::optional<QPointF> pointerPosition() const;
    // The buttons held while the pointer is over one of Nolta's surfaces: bit 0 left, 1 right, 2 middle.
    unsigned pressedButtons() const;

    // Asks the source of the drag now over one of Nolta's surfaces for its data of `mimeType`; `done`
    // gets it once all has arrived (read without blocking), or an empty array when the drag went or the
    // source sent nothing within 2 s. Run on the main thread.
    void receiveDragData(const QString& mimeType, std::function<void(QByteArray)> done);
    // Ends the drop: the source learns whether it was taken.
    void finishDrop(bool accepted);

    wl_display* display() const;

    struct Globals;  // the bound objects, for WaylandLayerSurface
    Globals& globals() const { return *globals_; }

private:
    WaylandDisplay();
    void dispatch();
    std::unique_ptr<Globals> globals_;
    std::unique_ptr<QSocketNotifier> notifier_;
    friend class WaylandLayerSurface;
};

}  // namespace nolta
