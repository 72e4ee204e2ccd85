#pragma once

#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <map>
#include <vector>

namespace nolta {

class X11EventConnection;

// Keeps Nolta's override-redirect windows above every other window, the edge light directly below the
// sensor and the notch window, and tells the windows whether a compositor runs (without one, transparent
// pixels show black, so they shape themselves to what they draw).
class X11PanelStack final : public QObject {
public:
    enum class Level { EdgeLight = 0, Sensor = 1, Notch = 2 };

    explicit X11PanelStack(X11EventConnection* events);

    // A level may hold several windows; they stack in the order they were added.
    void add(QWindow* window, Level level);
    void remove(QWindow* window);

    // Whether a shown window of Nolta's takes the clicks at its position.
    void setTakesInput(QWindow* window, bool takesInput);
    // Whether a shown window that takes clicks lies at this point (Qt's global coordinates).
    bool takesInputAt(QPointF point) const;
    bool isOwnWindow(xcb_window_t window) const;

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
    bool isStackedCorrectly();
    void setCompositor(bool present);

    X11EventConnection* events_;
    struct Entry {
        Level level;
        QPointer<QWindow> window;
        bool takesInput = false;
    };
    std::vector<Entry> windows_;  // by level, lowest first
    bool hasCompositor_ = false;
    bool checkPending_ = false;
    bool raisePending_ = false;
    std::map<int, std::function<void(bool)>> compositorListeners_;
    int nextListener_ = 1;
    QElapsedTimer raiseWindow_;
    int raisesInWindow_ = 0;
};

}  // namespace nolta
