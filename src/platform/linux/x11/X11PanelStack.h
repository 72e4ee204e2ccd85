#pragma once

#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <map>

namespace nolta {

class X11EventConnection;

// Keeps Nolta's override-redirect windows above every other window, the edge light directly below the
// sensor and the notch window, and tells the windows whether a compositor runs (without one, transparent
// pixels show black, so they shape themselves to what they draw).
class X11PanelStack final : public QObject {
public:
    enum class Level { EdgeLight = 0, Sensor = 1, Notch = 2 };

    explicit X11PanelStack(X11EventConnection* events);

    void add(QWindow* window, Level level);
    void remove(QWindow* window);

    // Raises the shown windows, in level order, above all others.
    void raise();

    bool hasCompositor() const { return hasCompositor_; }
    // Returns an id for removeCompositorListener.
    int addCompositorListener(std::function<void(bool)> listener);
    void removeCompositorListener(int id);

    // Re-raises at most this often when something keeps stacking itself above Nolta.
    static constexpr int maximumRaisesPerSecond = 10;

private:
    void onEvent(const xcb_generic_event_t& event);
    void onBatchEnd();
    bool isOwnWindow(xcb_window_t window) const;
    bool isStackedCorrectly();
    void setCompositor(bool present);

    X11EventConnection* events_;
    std::map<Level, QPointer<QWindow>> windows_;
    bool hasCompositor_ = false;
    bool checkPending_ = false;
    bool raisePending_ = false;
    std::map<int, std::function<void(bool)>> compositorListeners_;
    int nextListener_ = 1;
    QElapsedTimer raiseWindow_;
    int raisesInWindow_ = 0;
};

}  // namespace nolta
