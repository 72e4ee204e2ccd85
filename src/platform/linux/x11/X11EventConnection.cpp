/*
 * Opens an X connection of its own and turns its socket into batches of events for listeners and
 * selection watchers. Reading alternates between two triggers: the notifier wakes the first batch,
 * then the timer takes over until a beat finds nothing and hands back to the notifier. Both end in
 * dispatchPending(), which passes each event through dispatch() and then announces the end of the
 * batch.
 */
#include "platform/linux/x11/X11EventConnection.h"

#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <QSocketNotifier>
#include <QTimer>

#include <cstdlib>

namespace nolta {

std::unique_ptr<X11EventConnection> X11EventConnection::open()
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) {
            // xcb hands back a connection object even when connecting failed, and it still has to
            // be released.
            xcb_disconnect(connection);
        }
        return nullptr;
    }
    return std::unique_ptr<X11EventConnection>(new X11EventConnection(connection, screenNumber));
}

X11EventConnection::X11EventConnection(xcb_connection_t* connection, int screenNumber) : connection_(connection)
{
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // Screens are reached by stepping: screen 0 takes no step, screen 1 takes one.
    for (int i = 0; i < screenNumber && screens.rem; ++i) {
        xcb_screen_next(&screens);
    }
    root_ = screens.data ? screens.data->root : XCB_NONE;

    // Both extensions must be told which version we speak before they deliver anything.
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(connection_, &xcb_input_id);
    if (xinput && xinput->present) {
        auto cookie = xcb_input_xi_query_version(connection_, 2, 2);
        if (auto* reply = xcb_input_xi_query_version_reply(connection_, cookie, nullptr)) {
            // The opcode stays 0 unless version 2 is agreed on, and hasXInput2() relies on that.
            if (reply->major_version >= 2) {
                xinputOpcode_ = xinput->major_opcode;
            }
            std::free(reply);
        }
    }
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection_, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        auto cookie = xcb_xfixes_query_version(connection_, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION);
        if (auto* reply = xcb_xfixes_query_version_reply(connection_, cookie, nullptr)) {
            hasXFixes_ = reply->major_version >= 1;
            // The server assigns event numbers to extensions at run time, so dispatch() adds this
            // base to recognise selection events.
            xfixesFirstEvent_ = xfixes->first_event;
            std::free(reply);
        }
    }

    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { dispatchPending(); });
    // While events keep coming the socket is read on this beat instead; an empty beat ends the rest.
    rest_ = new QTimer(this);
    rest_->setTimerType(Qt::PreciseTimer);
    rest_->setInterval(restMilliseconds);
    connect(rest_, &QTimer::timeout, this, [this] {
        // An empty poll means neither xcb's queue nor the socket had an event left, so waiting on
        // the socket again misses nothing.
        if (!dispatchPending()) {
            rest_->stop();
            notifier_->setEnabled(true);
        }
    });
}

X11EventConnection::~X11EventConnection()
{
    // Deleted by hand because disconnecting closes the descriptor it watches; as a child object it
    // would otherwise go only after this body.
    delete notifier_;
    xcb_disconnect(connection_);
}

xcb_atom_t X11EventConnection::atom(const std::string& name)
{
    if (auto it = atoms_.find(name); it != atoms_.end()) {
        return it->second;
    }
    xcb_atom_t atom = XCB_NONE;
    auto cookie = xcb_intern_atom(connection_, 0, uint16_t(name.size()), name.c_str());
    if (auto* reply = xcb_intern_atom_reply(connection_, cookie, nullptr)) {
        atom = reply->atom;
        std::free(reply);
    }
    atoms_[name] = atom;
    return atom;
}

void X11EventConnection::addListener(Listener listener)
{
    listeners_.push_back(std::move(listener));
}

bool X11EventConnection::watchSelectionOwner(xcb_atom_t selection, std::function<void(xcb_window_t)> onChange)
{
    if (!hasXFixes_ || selection == XCB_NONE) {
        return false;
    }
    auto& watchers = selectionWatchers_[selection];
    // The server is asked once per selection; further watchers share the same events.
    if (watchers.empty()) {
        xcb_xfixes_select_selection_input(connection_, root_, selection,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(connection_);
    }
    watchers.push_back(std::move(onChange));
    return true;
}

void X11EventConnection::selectRootEvents(std::uint32_t mask)
{
    if ((rootEventMask_ | mask) == rootEventMask_) {
        return;
    }
    // A new mask replaces this connection's old one on the server, so earlier bits are kept:
    // holding 1 and asking for 4 sends 5.
    rootEventMask_ |= mask;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &rootEventMask_);
    xcb_flush(connection_);
}

void X11EventConnection::dispatch(const xcb_generic_event_t& event)
{
    // Listeners first: input that arrived before a selection change is handled before it.
    for (const auto& listener : listeners_) {
        if (listener.onEvent) {
            listener.onEvent(event);
        }
    }
    // The top bit only marks events sent by another client; masking it off leaves the event's
    // number.
    if (hasXFixes_ && (event.response_type & 0x7f) == xfixesFirstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
        if (auto it = selectionWatchers_.find(notify.selection); it != selectionWatchers_.end()) {
            // When the owner's window is destroyed or its client closes, watchers are told
            // XCB_NONE, whatever owner the event names.
            const xcb_window_t owner =
                notify.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER ? notify.owner : XCB_NONE;
            for (const auto& watcher : it->second) {
                watcher(owner);
            }
        }
    }
}

void X11EventConnection::drainSoon()
{
    // Queued, so the caller finishes first and listeners are not entered from within its round
    // trip.
    QMetaObject::invokeMethod(this, [this] { dispatchPending(); }, Qt::QueuedConnection);
}

bool X11EventConnection::dispatchPending()
{
    if (xcb_connection_has_error(connection_)) {
        notifier_->setEnabled(false);  // the server is gone; nothing more will come
        rest_->stop();
        return false;
    }
    // Events a listener's round trip leaves in xcb's queue are read on the next beat, which always comes
    // after a batch.
    xcb_generic_event_t* event = xcb_poll_for_event(connection_);
    if (!event) {
        return false;
    }
    // Switched before dispatching, so the socket does not wake the loop again while the beat is in
    // charge. A batch read by the beat itself finds the timer already running.
    if (!rest_->isActive()) {
        notifier_->setEnabled(false);
        rest_->start();
    }
    for (; event; event = xcb_poll_for_event(connection_)) {
        // The event is freed right after this call, so a listener that needs it later must copy
        // what it wants.
        dispatch(*event);
        std::free(event);
    }
    // Reached only after at least one event, so onBatchEnd does not run for an empty beat.
    for (const auto& listener : listeners_) {
        if (listener.onBatchEnd) {
            listener.onBatchEnd();
        }
    }
    return true;
}

}  // namespace nolta
