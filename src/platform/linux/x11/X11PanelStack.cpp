/*
 * Keeps the registered panels above other programs' windows, in level order, and tells listeners
 * when a compositing manager comes or goes. Events from the root window only set flags; at the end
 * of the batch these lead straight to a raise or first to a look at the window tree, with a limit
 * on raises per second. Listening and queries use the events connection, restacking uses Qt's.
 * Both raise() and isStackedCorrectly() rely on add() keeping windows_ sorted by level.
 */
#include "platform/linux/x11/X11PanelStack.h"

#include "platform/linux/x11/X11EventConnection.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace nolta {

namespace {

// Null without an application or when Qt runs on another platform than X11; raise() then does
// nothing.
xcb_connection_t* qtConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// A window covers the pixels from its left and top edges up to, not including, its right and bottom edges,
// as the X server places the pointer: the point just past them lies beside it.
bool covers(const QRect& window, QPointF point)
{
    return point.x() >= window.x() && point.x() < window.x() + window.width() && point.y() >= window.y() &&
           point.y() < window.y() + window.height();
}

// The screen is the number after a dot that follows the last colon: ":0.1" gives 1 and ":1" gives
// 0. In "host.name:0" the dot belongs to the host, so the result is 0, as it is when DISPLAY is
// unset.
int defaultScreenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const int dot = display.lastIndexOf('.');
    const int colon = display.lastIndexOf(':');
    return dot > colon ? display.mid(dot + 1).toInt() : 0;
}

}  // namespace

X11PanelStack::X11PanelStack(X11EventConnection* events) : events_(events)
{
    raiseWindow_.start();
    if (!events_) {
        hasCompositor_ = true;  // nothing can be asked: assume what costs nothing
        return;
    }
    events_->addListener({[this](const xcb_generic_event_t& e) { onEvent(e); }, [this] { onBatchEnd(); }});
    // With this mask the server reports mapping, configuring and restacking of the root's
    // children, which onEvent() waits for.
    events_->selectRootEvents(XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);

    // A compositing manager owns _NET_WM_CM_Sn for its screen while it runs.
    const xcb_atom_t selection = events_->atom("_NET_WM_CM_S" + std::to_string(defaultScreenNumber()));
    xcb_connection_t* c = events_->connection();
    // The watch below tells only of changes, so the present owner has to be asked for once.
    if (auto* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr)) {
        hasCompositor_ = reply->owner != XCB_NONE;
        std::free(reply);
    }
    events_->watchSelectionOwner(selection, [this](xcb_window_t owner) { setCompositor(owner != XCB_NONE); });
    // Waiting for the reply may have read events off the socket already, and its notifier would
    // not wake for those.
    events_->drainSoon();
}

void X11PanelStack::add(QWindow* window, Level level)
{
    // Inserts before the first higher level, so a window goes above those of its own level added
    // earlier: with levels 1, 2 and 3 present, another 2 lands just before the 3.
    const auto after = std::find_if(windows_.begin(), windows_.end(), [level](const Entry& e) { return e.level > level; });
    windows_.insert(after, {level, window});
}

void X11PanelStack::remove(QWindow* window)
{
    std::erase_if(windows_, [window](const Entry& entry) { return entry.window == window; });
}

void X11PanelStack::setTakesInput(QWindow* window, bool takesInput)
{
    for (Entry& entry : windows_) {
        if (entry.window == window) {
            entry.takesInput = takesInput;
        }
    }
}

bool X11PanelStack::takesInputAt(QPointF point) const
{
    // The point must be in the coordinates of QWindow::geometry(); hidden windows and those set to
    // take no input don't count.
    return std::any_of(windows_.begin(), windows_.end(), [point](const Entry& e) {
        return e.takesInput && e.window && e.window->isVisible() && covers(e.window->geometry(), point);
    });
}

int X11PanelStack::addCompositorListener(std::function<void(bool)> listener)
{
    compositorListeners_[nextListener_] = std::move(listener);
    return nextListener_++;
}

void X11PanelStack::removeCompositorListener(int id)
{
    compositorListeners_.erase(id);
}

void X11PanelStack::setCompositor(bool present)
{
    // One compositing manager directly replacing another leaves the presence unchanged, so
    // listeners hear nothing.
    if (present == hasCompositor_) {
        return;
    }
    hasCompositor_ = present;
    // A copy, so that a listener may add or remove listeners while the loop runs; one removed
    // meanwhile is still called this time.
    const auto listeners = compositorListeners_;
    for (const auto& [id, listener] : listeners) {
        listener(present);
    }
}

void X11PanelStack::raise()
{
    xcb_connection_t* c = qtConnection();
    if (!c) {
        return;
    }
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    std::vector<xcb_window_t> order;
    for (const Entry& entry : windows_) {  // lowest level first
        // Without the handle() check, winId() would create a native window for one that has none
        // yet.
        if (entry.window && entry.window->isVisible() && entry.window->handle()) {
            order.push_back(xcb_window_t(entry.window->winId()));
        }
    }
    // Nolta's own popups (the settings menu) stay above its panels.
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        const auto type = window->type();
        if (window->isVisible() && window->handle() && (type == Qt::Popup || type == Qt::ToolTip)) {
            order.push_back(xcb_window_t(window->winId()));
        }
    }
    // Each window goes to the very top in turn, so the last ends highest: A, B, C leaves C above B
    // above A.
    for (xcb_window_t window : order) {
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    // xcb buffers requests; without the flush the new order could wait until something else is
    // sent.
    xcb_flush(c);
}

// Keeps Nolta's own mapping and restacking, raise() included, from setting the flags that lead to
// another raise.
bool X11PanelStack::isOwnWindow(xcb_window_t window) const
{
    for (QWindow* own : QGuiApplication::allWindows()) {
        if (own->handle() && xcb_window_t(own->winId()) == window) {
            return true;
        }
    }
    return false;
}

void X11PanelStack::onEvent(const xcb_generic_event_t& event)
{
    // The top bit only marks events sent by another client; masking it off leaves the event's
    // type.
    switch (event.response_type & 0x7f) {
    case XCB_MAP_NOTIFY: {
        const auto& map = reinterpret_cast<const xcb_map_notify_event_t&>(event);
        if (map.event == events_->root() && !isOwnWindow(map.window)) {
            raisePending_ = true;  // a window mapped now lies on top
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (configure.event == events_->root() && !isOwnWindow(configure.window)) {
            checkPending_ = true;  // perhaps restacked; the tree tells
        }
        break;
    }
    case XCB_CIRCULATE_NOTIFY: {
        const auto& circulate = reinterpret_cast<const xcb_circulate_notify_event_t&>(event);
        if (circulate.event == events_->root() && !isOwnWindow(circulate.window)) {
            checkPending_ = true;
        }
        break;
    }
    default:
        break;
    }
}

bool X11PanelStack::isStackedCorrectly()
{
    xcb_connection_t* c = events_->connection();
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, events_->root()), nullptr);
    if (!tree) {
        // A failed query counts as correct, so it causes no raise.
        return true;
    }
    // The server lists children from the bottom of the stack to the top.
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    std::vector<xcb_window_t> expected;
    for (const Entry& entry : windows_) {
        if (entry.window && entry.window->isVisible() && entry.window->handle()) {
            expected.push_back(xcb_window_t(entry.window->winId()));
        }
    }
    // From the bottom: once the first of our shown panels is seen, only our own windows may follow,
    // our panels in level order.
    std::size_t next = 0;
    bool correct = true;
    for (int i = 0; i < count && correct; ++i) {
        // With panels A and B expected, the stack X, A, B passes, while X, A, Y, B fails at the
        // foreign Y. In X, B, A the B is passed over, A matches, and the count ends at 1 of 2,
        // which also fails.
        if (next < expected.size() && children[i] == expected[next]) {
            ++next;
        } else if (next > 0 && !isOwnWindow(children[i])) {
            correct = false;
        }
    }
    std::free(tree);
    return correct && next == expected.size();
}

void X11PanelStack::onBatchEnd()
{
    if (!raisePending_ && !checkPending_) {
        return;
    }
    // A foreign window just mapped settles the matter, which saves the round trip for the tree.
    const bool mustRaise = raisePending_ || !isStackedCorrectly();
    // Cleared before any return, so a raise refused by the limit below is dropped, and the next
    // foreign event asks anew.
    raisePending_ = checkPending_ = false;
    if (!mustRaise) {
        return;
    }
    // The count starts over at the first raise wanted a second or more after the last restart, so
    // this is a fixed window, not a sliding one.
    if (raiseWindow_.elapsed() >= 1000) {
        raiseWindow_.restart();
        raisesInWindow_ = 0;
    }
    // Another program that also insists on the top would otherwise fight with Nolta without end.
    if (++raisesInWindow_ > maximumRaisesPerSecond) {
        return;
    }
    raise();
}

}  // namespace nolta
