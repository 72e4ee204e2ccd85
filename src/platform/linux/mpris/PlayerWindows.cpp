/*
 * Finds the X11 windows of a process and those it started, then reads their class names or brings
 * the topmost one to the front. Both window functions open a short-lived connection, widen the pid
 * to a set of pids by scanning /proc, and match that set against the pid each candidate window
 * carries. Whether the candidates came from a window manager's list also decides how a window is
 * raised. Nothing is kept between calls, so each one sees the processes and windows as they are at
 * that moment.
 */
#include "platform/linux/mpris/PlayerWindows.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace nolta::PlayerWindows {

namespace {

// XCB replies come from malloc, so a Reply must end in free() and not in delete.
struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, Free>;

// Owns one server connection for the length of a call. A root of 0 means the connection is
// unusable, and ok() must be checked before anything else is asked of it.
struct Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;

    Connection()
    {
        int screenNumber = 0;
        c = xcb_connect(nullptr, &screenNumber);
        // xcb_connect returns an object even on failure, so the destructor can disconnect in
        // either case; only root stays 0.
        if (xcb_connection_has_error(c)) {
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        // Walks to the screen $DISPLAY names: for ":0.1" the loop steps once. If the server has
        // fewer screens, rem reaches 0 and root stays unset.
        for (int i = 0; i < screenNumber && it.rem; ++i) {
            xcb_screen_next(&it);
        }
        if (it.rem) {
            root = it.data->root;
        }
    }
    ~Connection() { xcb_disconnect(c); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return root != 0; }

    xcb_atom_t atom(const char* name) const
    {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // Fetches at most `longs` 4-byte units, 16384 bytes by default, and blocks for the reply. A
    // missing property gives format 0; one of another type gives its real format but no value
    // bytes, which is why callers check format and length.
    Reply<xcb_get_property_reply_t> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                                             std::uint32_t longs = 4096) const
    {
        return Reply<xcb_get_property_reply_t>(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, longs), nullptr));
    }

    std::vector<xcb_window_t> windows(xcb_window_t window, xcb_atom_t name) const
    {
        const auto reply = property(window, name, XCB_ATOM_WINDOW);
        if (!reply || reply->format != 32) {
            return {};
        }
        const auto* data = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes and a window id takes 4 of them: 12 bytes are three windows.
        return {data, data + xcb_get_property_value_length(reply.get()) / 4};
    }

    // Returns 0 for a window without a usable pid. The sets searched hold only positive pids, so
    // such a window never matches.
    std::int32_t pidOf(xcb_window_t window, xcb_atom_t netWmPid) const
    {
        const auto reply = property(window, netWmPid, XCB_ATOM_CARDINAL, 1);
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
            return 0;
        }
        return std::int32_t(*static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())));
    }

    // The server's time now: the stamp of a property change on a window of our own.
    xcb_timestamp_t serverTime() const
    {
        const xcb_window_t window = xcb_generate_id(c);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Never mapped, so nothing shows on screen. The event mask is set at creation, before the
        // change below, or its notification would be missed.
        xcb_create_window(c, 0, window, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK, &mask);
        // Appending nothing leaves the property's content alone but still raises a PropertyNotify
        // carrying the server's time.
        xcb_change_property(c, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
        // Waiting for an event does not send buffered requests; without the flush the loop could
        // wait forever.
        xcb_flush(c);
        xcb_timestamp_t time = XCB_CURRENT_TIME;
        // Other events are freed and skipped. A broken connection yields null, and the time then
        // stays XCB_CURRENT_TIME.
        while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
            const bool found = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            if (found) {
                time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
            }
            std::free(event);
            if (found) {
                break;
            }
        }
        xcb_destroy_window(c, window);
        return time;
    }
};

// The windows that belong to any of `pids`, topmost first: the window manager's clients where it lists
// them, the root's children otherwise.
std::vector<xcb_window_t> windowsOf(const Connection& x, const std::set<std::int32_t>& pids, bool& managed)
{
    std::vector<xcb_window_t> candidates = x.windows(x.root, x.atom("_NET_CLIENT_LIST_STACKING"));
    if (candidates.empty()) {
        candidates = x.windows(x.root, x.atom("_NET_CLIENT_LIST"));
    }
    // Tells whether a window manager lists any clients at all, not whether one of them belongs to
    // `pids`; raise() picks its method by it.
    managed = !candidates.empty();
    if (!managed) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x.c, xcb_query_tree(x.c, x.root), nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            candidates.assign(children, children + xcb_query_tree_children_length(tree.get()));
        }
    }
    const xcb_atom_t netWmPid = x.atom("_NET_WM_PID");
    std::vector<xcb_window_t> found;
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {  // bottom to top in both lists
        if (pids.contains(x.pidOf(*it, netWmPid))) {
            found.push_back(*it);
        }
    }
    return found;
}

std::set<std::int32_t> withDescendants(std::int32_t pid)
{
    std::set<std::int32_t> pids{pid};
    for (const std::int32_t child : descendants(pid)) {
        pids.insert(child);
    }
    return pids;
}

}  // namespace

// Reads the parent of each process once into a map, then walks down from `pid`. With 10 the parent
// of 11 and 12, and 11 the parent of 13, the result for 10 holds 11, 12 and 13, but not 10 itself.
std::vector<std::int32_t> descendants(std::int32_t pid)
{
    std::multimap<std::int32_t, std::int32_t> children;
    if (DIR* proc = ::opendir("/proc")) {
        while (const dirent* entry = ::readdir(proc)) {
            char* end = nullptr;
            const long child = std::strtol(entry->d_name, &end, 10);
            // Keeps only the all-digit entries: "self" parses as 0, and a name with trailing
            // letters leaves `end` before its terminator.
            if (child <= 0 || *end != '\0') {
                continue;
            }
            std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
            std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            // "pid (name) state ppid …": the name may hold spaces and parentheses, the last ")" ends it.
            const auto close = text.rfind(')');
            // A process that ended since the directory was read leaves the text empty and is
            // passed over.
            if (close == std::string::npos) {
                continue;
            }
            // For "42 (a) b) S 7" the rest is " S 7", which gives state S and parent 7.
            std::istringstream rest(text.substr(close + 1));
            std::string state;
            std::int32_t parent = 0;
            if (rest >> state >> parent) {
                children.emplace(parent, std::int32_t(child));
            }
        }
        ::closedir(proc);
    }
    std::vector<std::int32_t> found;
    std::vector<std::int32_t> next{pid};
    while (!next.empty()) {
        const std::int32_t parent = next.back();
        next.pop_back();
        const auto [from, to] = children.equal_range(parent);
        for (auto it = from; it != to; ++it) {
            // The entries are read one after another while processes come and go, so the parent
            // links may not form a tree. Skipping pids already seen makes the walk end even on a
            // loop.
            if (std::find(found.begin(), found.end(), it->second) == found.end() && it->second != pid) {
                found.push_back(it->second);
                next.push_back(it->second);
            }
        }
    }
    return found;
}

std::vector<std::string> windowClass(std::int32_t pid)
{
    const Connection x;
    if (pid <= 0 || !x.ok()) {
        return {};
    }
    bool managed = false;
    // Goes on to the next window below when one has no readable class, so a bare helper window on
    // top does not hide the names.
    for (const xcb_window_t window : windowsOf(x, withDescendants(pid), managed)) {
        const auto reply = x.property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256);
        if (!reply || reply->format != 8) {
            continue;
        }
        const auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
        const std::string value(text, std::size_t(xcb_get_property_value_length(reply.get())));
        std::vector<std::string> names;
        std::istringstream parts(value);
        // The property holds strings that each end in a zero byte: "player\0Player\0" gives
        // "player" and "Player".
        for (std::string name; std::getline(parts, name, '\0');) {
            if (!name.empty()) {
                names.push_back(name);
            }
        }
        if (!names.empty()) {
            return names;
        }
    }
    return {};
}

bool raise(std::int32_t pid)
{
    const Connection x;
    if (pid <= 0 || !x.ok()) {
        return false;
    }
    bool managed = false;
    const auto windows = windowsOf(x, withDescendants(pid), managed);
    if (windows.empty()) {
        return false;
    }
    const xcb_window_t window = windows.front();
    // Window managers and the server compare the stamp with the last focus change, so a real,
    // current time is taken.
    const xcb_timestamp_t time = x.serverTime();
    if (managed) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = x.atom("_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2;  // source indication: a pager, which window managers obey
        message.data.data32[1] = time;
        message.data.data32[2] = XCB_WINDOW_NONE;
        // Sent to the root with the substructure masks, since that is where a window manager
        // listens for such requests.
        xcb_send_event(x.c, 0, x.root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        // Mapped first, because the server refuses the focus to a window that is not viewable.
        xcb_map_window(x.c, window);
        xcb_configure_window(x.c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(x.c, XCB_INPUT_FOCUS_POINTER_ROOT, window, time);
    }
    // Disconnecting does not send what is still buffered. Waiting for this reply flushes the
    // requests above and ensures that the server has handled them before the connection closes.
    Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(x.c, xcb_get_input_focus(x.c), nullptr));
    return true;
}

}  // namespace nolta::PlayerWindows
