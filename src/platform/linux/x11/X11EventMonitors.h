#pragma once

#include "platform/EventMonitors.h"
#include "platform/linux/x11/X11Pointer.h"

#include <xcb/xcb.h>

#include <QObject>

class QPointF;

#include <cstdint>
#include <map>
#include <vector>

namespace nolta {

class X11EventConnection;

// Global monitors: XInput2 raw motion and button events of the master pointer, selected on the root
// window of the listening connection (no grab, so every other program keeps its events). A batch of
// events costs one pointer query; consecutive moves collapse into one. Local monitors: an application
// event filter that sees the mouse events of Nolta's own windows and never consumes them. Like global
// monitors elsewhere, the global ones skip the clicks that went to Nolta's own windows. The pointer
// entering one of Nolta's windows counts as a move when it comes from elsewhere: under XWayland a pointer
// arriving from a Wayland window may bring no motion the server reports as such; leaving one of them for
// a place the server does not see counts as a move too.
class X11EventMonitors final : public QObject, public EventMonitors {
public:
    X11EventMonitors(X11EventConnection* connection, X11Pointer& pointer);
    ~X11EventMonitors() override;

    std::optional<MonitorToken> addGlobalMonitor(Handler handler) override;
    std::optional<MonitorToken> addLocalMonitor(Handler handler) override;
    void removeMonitor(MonitorToken token) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectRawEvents(bool on);
    void onEvent(const xcb_generic_event_t& event);
    void queue(MouseEventKind kind);
    void deliverPending();
    void deliverLocal(MouseEventKind kind, QPointF globalPosition, Qt::MouseButtons buttons);
    void deliverLocal(MouseEventKind kind, QPointF globalPosition, std::uint32_t buttons);
    void deliverLocal(MouseEventKind kind, const X11Pointer::State& state);

    X11EventConnection* connection_;
    X11Pointer& pointer_;
    MonitorToken nextToken_ = 1;
    std::map<MonitorToken, Handler> global_;
    std::map<MonitorToken, Handler> local_;
    std::vector<MouseEventKind> pending_;
    bool primaryDown_ = false;
    int otherButtonsDown_ = 0;
    bool rawSelected_ = false;
    // Server times of the last primary-button press and release seen by the local monitors.
    std::uint32_t localPressTime_ = 0;
    std::uint32_t localReleaseTime_ = 0;
};

}  // namespace nolta
