#pragma once

#include "platform/DragData.h"

#include <xcb/xcb.h>

#include <map>

namespace nolta {

class X11EventConnection;

// The X11 drag-and-drop selection. Every new owner of XdndSelection is a new drag and counts once. The
// types are those the source lists in its XdndTypeList property; sources with three types or fewer list
// them only in the messages they send to the drop target, so then there are none to read here.
class X11DragData final : public DragData {
public:
    // `queries` is the connection for round trips (Qt's); `events` delivers the owner changes.
    X11DragData(xcb_connection_t* queries, X11EventConnection* events);

    long generation() const override { return generation_; }
    std::vector<std::string> types() const override;

private:
    xcb_atom_t intern(const char* name) const;
    std::string atomName(xcb_atom_t atom) const;

    xcb_connection_t* queries_;
    long generation_ = 0;
    xcb_atom_t selection_ = XCB_NONE;
    xcb_atom_t typeList_ = XCB_NONE;
    mutable std::map<xcb_atom_t, std::string> names_;
};

}  // namespace nolta
