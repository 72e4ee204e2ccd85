#pragma once

#include "base/Reconnection.h"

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
class QTimer;
struct wl_display;

namespace nolta {

class WaylandLayerSurface;

// Nolta's own connection to the Wayland compositor, beside Qt's: the globals a layer-shell panel needs,
// the outputs, and the seat's pointer and drags, each routed to the surface of Nolta's it concerns.
// Everything runs on the main thread; no call waits for the compositor except connect().
// A protocol error or a lost connection is logged and the connection made anew after a back-off, with every
// surface shown mapped again; once `reconnection` gives up, `gaveUp` runs.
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

    // First after half a second, each next wait twice the last, at most 8 s; five tries; a connection that
    // lasted a minute starts the count again.
    static constexpr Reconnection::Rules reconnection{0.5, 8, 5, 60};
    // Runs once, on the main thread, when the connection could not be made anew; the surfaces stay unshown.
    std::function<void()> gaveUp;

    struct Globals;  // the bound objects, for WaylandLayerSurface
    Globals& globals() const { return *globals_; }

private:
    WaylandDisplay();
    // Connects and asks for the globals; `wait`: until they and their first events are there.
    bool open(bool wait);
    void watch();
    void dispatch();
    // Every object of the connection released, the surfaces kept for the next one.
    void release();
    void lost(const std::string& what);
    void retry();
    void ready();
    std::unique_ptr<Globals> globals_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QTimer> retryTimer_;
    Reconnection reconnection_{reconnection};
    bool gaveUp_ = false;
    friend class WaylandLayerSurface;
};

}  // namespace nolta
