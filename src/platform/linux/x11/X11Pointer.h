#pragma once

#include "platform/Pointer.h"

#include <xcb/xcb.h>

#include <optional>

namespace nolta {

class X11PanelStack;

// The pointer as the X server reports it (xcb_query_pointer on the root window). Each query is a server
// round trip, so a batch of input events shares one snapshot, queried on the listening connection whose
// batch it is; other queries go over Qt's connection.
// Under XWayland the server knows the pointer's position only while it is over X windows; over a Wayland
// window it keeps the last one, yet says the pointer is in no window. A position inside one of Nolta's
// windows that take clicks, while the server puts the pointer in none of them, is such a stale one: the
// location is then none.
class X11Pointer final : public Pointer {
public:
    struct State {
        std::optional<Point> location;
        std::uint32_t buttons = 0;  // bit 0 primary, bit 1 secondary, bit 2 middle
    };

    X11Pointer(xcb_connection_t* connection, xcb_window_t root, xcb_connection_t* batchConnection = nullptr,
               const X11PanelStack* panels = nullptr);

    std::optional<Point> location() const override;
    std::uint32_t pressedButtons() const override;

    State query() const { return query(connection_); }
    // Where the server last put the pointer, stale or not: none before the first query.
    std::optional<Point> lastReported() const { return lastReported_; }

    // While a snapshot is held, location() and pressedButtons() answer from it: the one queried now, or
    // one an event brought along.
    void holdSnapshot();
    void holdSnapshot(const State& state);
    void releaseSnapshot();

private:
    State query(xcb_connection_t* connection) const;

    xcb_connection_t* connection_;
    xcb_connection_t* batchConnection_;
    xcb_window_t root_;
    const X11PanelStack* panels_;
    std::optional<State> snapshot_;
    mutable std::optional<Point> lastReported_;
};

}  // namespace nolta
