#pragma once

#include <xcb/xcb.h>

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace nolta {

// A second connection to the X server, apart from Qt's, that only listens: raw input on the root window,
// selection-owner changes and the stacking of the root's children. Its socket is watched on the Qt event
// loop; each wakeup drains every pending event and then tells the listeners that the batch has ended.
// After a batch the socket rests for a few milliseconds, so a flood of pointer motion costs one batch
// per rest instead of one wakeup per event; nothing is lost, only gathered.
class X11EventConnection final : public QObject {
public:
    // Empty when there is no X server to talk to.
    static std::unique_ptr<X11EventConnection> open();
    ~X11EventConnection() override;

    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return root_; }
    xcb_atom_t atom(const std::string& name);

    bool hasXInput2() const { return xinputOpcode_ != 0; }
    std::uint8_t xinputOpcode() const { return xinputOpcode_; }

    struct Listener {
        std::function<void(const xcb_generic_event_t&)> onEvent;
        std::function<void()> onBatchEnd;
    };
    // Listeners are called in the order they were added.
    void addListener(Listener listener);

    // `onChange` receives the new owner (XCB_NONE when the selection was released).
    bool watchSelectionOwner(xcb_atom_t selection, std::function<void(xcb_window_t owner)> onChange);

    // Adds to the event mask this connection selects on the root window.
    void selectRootEvents(std::uint32_t mask);

    // Reads what is pending now as one batch; false when there was nothing. Normally the socket notifier
    // and the resting beat call this.
    bool dispatchPending();

    // For a round trip made outside a batch: what it left in xcb's queue is read on the next turn.
    void drainSoon();

    static constexpr int restMilliseconds = 16;

private:
    X11EventConnection(xcb_connection_t* connection, int screenNumber);
    void dispatch(const xcb_generic_event_t& event);

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_NONE;
    std::uint8_t xinputOpcode_ = 0;
    std::uint8_t xfixesFirstEvent_ = 0;
    bool hasXFixes_ = false;
    std::uint32_t rootEventMask_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* rest_ = nullptr;
    std::vector<Listener> listeners_;
    std::map<xcb_atom_t, std::vector<std::function<void(xcb_window_t)>>> selectionWatchers_;
    std::map<std::string, xcb_atom_t> atoms_;
};

}  // namespace nolta
