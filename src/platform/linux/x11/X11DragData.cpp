/*
 * Counts drags from the owner changes of a selection and, on request, reads the type names its
 * current owner offers. The count advances in a callback from the listening connection, while
 * types() blocks on the query connection: first for the owner, then for its property, then for
 * each atom name not yet cached. Both depend on the atoms the constructor interns; without a query
 * connection the count stays at 0 and the list empty.
 */
#include "platform/linux/x11/X11DragData.h"

#include "platform/linux/x11/X11EventConnection.h"

#include <cstdlib>
#include <cstring>

namespace nolta {

namespace {

// An honest source lists a handful of types; anything beyond this is not read.
constexpr std::uint32_t maximumTypes = 256;

}  // namespace

X11DragData::X11DragData(xcb_connection_t* queries, X11EventConnection* events) : queries_(queries)
{
    if (!queries_) {
        return;
    }
    selection_ = intern("XdndSelection");
    typeList_ = intern("XdndTypeList");
    if (events) {
        events->watchSelectionOwner(selection_, [this](xcb_window_t owner) {
            // A release brings XCB_NONE and is not counted: owner A, none, owner B makes two
            // drags, not three.
            if (owner != XCB_NONE) {
                ++generation_;
            }
        });
    }
}

xcb_atom_t X11DragData::intern(const char* name) const
{
    xcb_atom_t atom = XCB_NONE;
    // The 0 has the server create a missing atom, so the selection can be watched before any
    // program has used it.
    auto cookie = xcb_intern_atom(queries_, 0, uint16_t(std::strlen(name)), name);
    if (auto* reply = xcb_intern_atom_reply(queries_, cookie, nullptr)) {
        atom = reply->atom;
        std::free(reply);
    }
    return atom;
}

std::string X11DragData::atomName(xcb_atom_t atom) const
{
    if (auto it = names_.find(atom); it != names_.end()) {
        return it->second;
    }
    std::string name;
    auto cookie = xcb_get_atom_name(queries_, atom);
    if (auto* reply = xcb_get_atom_name_reply(queries_, cookie, nullptr)) {
        // The name in the reply has no terminating zero, so its length must be given.
        name.assign(xcb_get_atom_name_name(reply), size_t(xcb_get_atom_name_name_length(reply)));
        std::free(reply);
    }
    // An atom keeps its name as long as the server runs, so entries need no renewal.
    names_[atom] = name;
    return name;
}

std::vector<std::string> X11DragData::types() const
{
    std::vector<std::string> types;
    if (!queries_ || selection_ == XCB_NONE) {
        return types;
    }
    xcb_window_t owner = XCB_NONE;
    if (auto* reply = xcb_get_selection_owner_reply(queries_, xcb_get_selection_owner(queries_, selection_), nullptr)) {
        owner = reply->owner;
        std::free(reply);
    }
    if (owner == XCB_NONE) {
        return types;
    }
    // The length counts 32-bit units, so 256 atoms are at most 1024 bytes.
    auto cookie = xcb_get_property(queries_, 0, owner, typeList_, XCB_ATOM_ATOM, 0, maximumTypes);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(queries_, cookie, nullptr);
    if (!reply) {
        return types;  // the owner went away meanwhile
    }
    if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The value's length is in bytes: 12 bytes are 3 atoms.
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < count; ++i) {
            if (atoms[i] == XCB_NONE) {
                continue;
            }
            if (std::string name = atomName(atoms[i]); !name.empty()) {
                types.push_back(std::move(name));
            }
        }
    }
    std::free(reply);
    return types;
}

}  // namespace nolta
