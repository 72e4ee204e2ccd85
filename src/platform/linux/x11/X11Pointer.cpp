/*
 * Tells where the pointer is and which buttons are down, from the held snapshot if there is one,
 * otherwise by a blocking query per call. Between holdSnapshot() and releaseSnapshot() both
 * getters therefore answer from the same moment. lastReported_ is kept apart, so the raw position
 * survives when a query withholds the location as stale.
 */
#include "platform/linux/x11/X11Pointer.h"

#include "platform/linux/qt/GlobalCoordinates.h"
#include "platform/linux/x11/X11PanelStack.h"

#include <cstdlib>

namespace nolta {

X11Pointer::X11Pointer(xcb_connection_t* connection, xcb_window_t root, xcb_connection_t* batchConnection,
                       const X11PanelStack* panels)
    : connection_(connection), batchConnection_(batchConnection ? batchConnection : connection), root_(root),
      panels_(panels)
{
}

X11Pointer::State X11Pointer::query(xcb_connection_t* connection) const
{
    State state;
    if (!connection) {
        return state;
    }
    auto cookie = xcb_query_pointer(connection, root_);
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(connection, cookie, nullptr);
    if (!reply) {
        // A failed query yields no location and no buttons, and leaves lastReported_ as it was.
        return state;
    }
    const QPointF qt = GlobalCoordinates::fromNativePixels(QPoint(reply->root_x, reply->root_y));
    lastReported_ = GlobalCoordinates::fromQt(qt);
    // The reply's child is the top-level window under the pointer, or none. Without panels_ every
    // position is accepted.
    if (!panels_ || panels_->isOwnWindow(reply->child) || !panels_->takesInputAt(qt)) {
        state.location = GlobalCoordinates::fromQt(qt);
    }
    const std::uint16_t mask = reply->mask;
    if (mask & XCB_BUTTON_MASK_1) {
        state.buttons |= 1u;
    }
    // X numbers the middle button 2 and the secondary 3, so the bits swap: buttons 1 and 3
    // together give 1 | 2 = 3.
    if (mask & XCB_BUTTON_MASK_3) {
        state.buttons |= 2u;
    }
    if (mask & XCB_BUTTON_MASK_2) {
        state.buttons |= 4u;
    }
    std::free(reply);
    return state;
}

std::optional<Point> X11Pointer::location() const
{
    return snapshot_ ? snapshot_->location : query().location;
}

std::uint32_t X11Pointer::pressedButtons() const
{
    return snapshot_ ? snapshot_->buttons : query().buttons;
}

void X11Pointer::holdSnapshot()
{
    // Qt reads its connection on a thread of its own; a reply there costs two thread hand-overs.
    snapshot_ = query(batchConnection_);
}

void X11Pointer::holdSnapshot(const State& state)
{
    snapshot_ = state;
    if (state.location) {
        lastReported_ = state.location;
    }
}

void X11Pointer::releaseSnapshot()
{
    snapshot_.reset();
}

}  // namespace nolta
