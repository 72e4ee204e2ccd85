#pragma once

#include "platform/linux/x11/MotionThinning.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>

namespace nolta {

// Thins the XInput2 moves Qt's connection receives for Nolta's windows to one per display refresh
// (MotionThinning), filtering Qt's native events before Qt reads them. Only moves with no button down that
// carry nothing but the position are thinned. A move held back goes round as a core motion event the
// server hands to the window's creator, Qt, which reads it like the one it stands for: the same position,
// modifiers and time.
class X11MotionThinner final : public QObject, public QAbstractNativeEventFilter {
public:
    // Filters the events of `connection`, Qt's, from now on; `interval` is one display refresh.
    X11MotionThinner(xcb_connection_t* connection, std::chrono::milliseconds interval);
    ~X11MotionThinner() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // Another event of the pointer's goes on to Qt now.
    void goesOn();
    void sendHeld();

    xcb_connection_t* connection_;
    std::uint8_t xinputOpcode_ = 0;
    MotionThinning thinning_;
    QTimer due_;
    xcb_motion_notify_event_t held_{};
};

}  // namespace nolta
