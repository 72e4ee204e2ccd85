#pragma once

#include "platform/Pointer.h"

#include <xcb/xcb.h>

#include <optional>

namespace nolta {

// The pointer as the X server reports it (xcb_query_pointer on the root window). Each query is a server
// round trip, so a batch of input events shares one snapshot, queried on the listening connection whose
// batch it is; other queries go over Qt's connection.
class X11Pointer final : public Pointer {
public:
    struct State {
        Point location;
        std::uint32_t buttons = 0;  // bit 0 primary, bit 1 secondary, bit 2 middle
    };

    X11Pointer(xcb_connection_t* connection, xcb_window_t root, xcb_connection_t* batchConnection = nullptr);

    Point location() const override;
    std::uint32_t pressedButtons() const override;

    State query() const { return query(connection_); }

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
    std::optional<State> snapshot_;
};

}  // namespace nolta
