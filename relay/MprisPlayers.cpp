/*
 * Keeps track of the MPRIS players on the session bus and reports to one listener what happens to
 * them. The constructor watches for name changes and asks the bus for its names; a player's name
 * from either path goes through add, onPid, onProxy and created, and from then on its proxy's
 * signals reach onProxyProperties. An entry stands in players_ from add on, but enters the choice
 * of the current player only once it has reported properties. Settled is reported once, when the
 * players listed at the start are read or the timer runs out. Callbacks hold plain pointers to the
 * object, so teardown has to cancel or disconnect them.
 */
#include "MprisPlayers.h"

#include "MprisPlayerState.h"

#include <gio/gio.h>

#include <algorithm>
#include <functional>
#include <string_view>

namespace nolta {

namespace {

constexpr const char* busDaemon = "org.freedesktop.DBus";
constexpr const char* busDaemonPath = "/org/freedesktop/DBus";
constexpr int busDaemonTimeoutMs = 1000;  // the bus daemon itself answers at once

bool isPlayerName(const std::string& name)
{
    const std::string_view prefix = MprisPlayers::busNamePrefix;
    if (!name.starts_with(prefix) || name.size() == prefix.size()) {
        return false;
    }
    // playerctld mirrors whichever player was active last; it is no player of its own.
    const std::string_view instance = std::string_view(name).substr(prefix.size());
    // The dot in the second test matters: "playerctld.x" is left out, while a player called
    // "playerctldx" stays one.
    return instance != "playerctld" && !instance.starts_with("playerctld.");
}

// False for a null error, so callbacks can ask right after a finish call that succeeded. They have
// to ask before touching their MprisPlayers, which may be gone once a call was cancelled.
bool cancelled(const GError* error)
{
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

}  // namespace

// One player being read: first its process id from the bus daemon, then its Player properties.
struct MprisPlayers::Creation {
    // Not owned; to be followed only after the answer proved not to be cancelled.
    MprisPlayers* owner;
    std::string busName;
    // This read's own reference; the player's entry holds a second one as `reading`, so either
    // side can go first.
    GCancellable* cancellable;

    ~Creation() { g_object_unref(cancellable); }
};

// Blocks until the bus is connected or has failed, and gives null on failure. The constructor
// takes its own reference to the connection, so the one obtained here is dropped again.
std::unique_ptr<MprisPlayers> MprisPlayers::connectToSessionBus(Listener listener)
{
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!connection) {
        return nullptr;
    }
    // The shared connection raises SIGTERM when the bus goes away unless told otherwise.
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    auto players = std::make_unique<MprisPlayers>(connection, std::move(listener));
    g_object_unref(connection);
    return players;
}

MprisPlayers::MprisPlayers(GDBusConnection* connection, Listener listener)
    : connection_(G_DBUS_CONNECTION(g_object_ref(connection))),
      listener_(std::move(listener)),
      cancellable_(g_cancellable_new())
{
    closedHandler_ = g_signal_connect(
        connection_, "closed", G_CALLBACK(+[](GDBusConnection*, gboolean, GError*, gpointer self) {
            static_cast<MprisPlayers*>(self)->listener_(Event::Disconnected, "");
        }),
        this);

    // The subscription comes before ListNames, so a player that starts between the two is not
    // missed; one seen by both is added once, because an existing entry is left alone. The
    // namespace match also lets the bare "org.mpris.MediaPlayer2" through, which isPlayerName
    // turns away.
    nameSubscription_ = g_dbus_connection_signal_subscribe(
        connection_, busDaemon, busDaemon, "NameOwnerChanged", busDaemonPath, "org.mpris.MediaPlayer2",
        G_DBUS_SIGNAL_FLAGS_MATCH_ARG0_NAMESPACE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
           gpointer self) { static_cast<MprisPlayers*>(self)->onNameOwnerChanged(parameters); },
        this, nullptr);

    // Limits the wait for the first players: one that is slow to answer delays Settled by settleMs
    // at most and is reported as Appeared later.
    settleTimer_ = g_timeout_source_new(settleMs);
    g_source_set_callback(
        settleTimer_,
        [](gpointer self) -> gboolean {
            static_cast<MprisPlayers*>(self)->settle();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    // The thread's default context is also where GDBus delivers the answers and signals asked for
    // here, so the timer does not run alongside them.
    g_source_attach(settleTimer_, g_main_context_get_thread_default());

    g_dbus_connection_call(connection_, busDaemon, busDaemonPath, busDaemon, "ListNames", nullptr,
                           G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, busDaemonTimeoutMs, cancellable_,
                           onNamesListed, this);
}

MprisPlayers::~MprisPlayers()
{
    // The ListNames answer still arrives after this, but as a cancelled error, on which
    // onNamesListed returns without using the object.
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    for (auto& [busName, player] : players_) {
        release(player);
    }
    if (settleTimer_) {
        g_source_destroy(settleTimer_);
        g_source_unref(settleTimer_);
    }
    // The connection is shared and can outlive this object, so both handlers that carry `this`
    // have to go.
    g_dbus_connection_signal_unsubscribe(connection_, nameSubscription_);
    g_signal_handler_disconnect(connection_, closedHandler_);
    g_object_unref(connection_);
}

std::optional<std::string> MprisPlayers::current() const
{
    return choice_.current();
}

// Ranked players are tried first, so when one process owns several players the earliest in the
// ranking wins. The second pass finds those that are not in the ranking, including ones whose
// properties are still being read.
std::optional<std::string> MprisPlayers::playerWithPid(std::int32_t pid) const
{
    if (pid <= 0) {
        return std::nullopt;
    }
    for (const auto& busName : choice_.ranking()) {
        const auto it = players_.find(busName);
        if (it != players_.end() && it->second.pid == pid) {
            return busName;
        }
    }
    for (const auto& [busName, player] : players_) {
        if (player.pid == pid) {
            return busName;
        }
    }
    return std::nullopt;
}

// An unknown name gives the same empty string as a player without a track id.
std::string MprisPlayers::trackId(const std::string& busName) const
{
    const auto it = players_.find(busName);
    return it == players_.end() ? std::string() : it->second.trackId;
}

std::string MprisPlayers::artUrl(const std::string& busName) const
{
    const auto it = players_.find(busName);
    return it == players_.end() ? std::string() : it->second.artUrl;
}

std::vector<std::string> MprisPlayers::busNames() const
{
    std::vector<std::string> names;
    for (const auto& [busName, player] : players_) {
        // The proxy is set in created, so an entry without one is still being read;
        // busNamesBeingRead returns exactly those.
        if (player.proxy) {
            names.push_back(busName);
        }
    }
    return names;
}

std::vector<std::string> MprisPlayers::busNamesBeingRead() const
{
    std::vector<std::string> names;
    for (const auto& [busName, player] : players_) {
        if (!player.proxy) {
            names.push_back(busName);
        }
    }
    return names;
}

void MprisPlayers::onNamesListed(GObject* connection, GAsyncResult* result, void* data)
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
    if (cancelled(error)) {
        g_error_free(error);
        return;
    }
    g_clear_error(&error);
    auto* self = static_cast<MprisPlayers*>(data);
    // Set even when the call failed: with nothing awaited, settleIfRead then settles at once
    // instead of waiting for the timer.
    self->listed_ = true;
    if (reply) {
        GVariantIter* names = nullptr;
        g_variant_get(reply, "(as)", &names);
        const gchar* name = nullptr;
        while (g_variant_iter_next(names, "&s", &name)) {
            const std::string busName = name;
            if (isPlayerName(busName) && !self->players_.contains(busName)) {
                // When the timer settled first, there is nothing left to wait for and the player
                // is only added.
                if (!self->settled_) {
                    self->awaited_.insert(busName);
                }
                self->add(busName);
            }
        }
        g_variant_iter_free(names);
        g_variant_unref(reply);
    }
    self->settleIfRead();
}

// An empty owner means none: a starting player has no old owner, a leaving one no new owner. When
// a name passes from ":1.5" to ":1.9" both are set, so the entry is removed and added again, and
// the process id and proxy are read afresh from the new owner.
void MprisPlayers::onNameOwnerChanged(GVariant* parameters)
{
    const gchar* name = nullptr;
    const gchar* oldOwner = nullptr;
    const gchar* newOwner = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
    const std::string busName = name;
    if (!isPlayerName(busName)) {
        return;
    }
    if (*oldOwner) {
        remove(busName);
    }
    if (*newOwner) {
        add(busName);
    }
}

void MprisPlayers::add(const std::string& busName)
{
    if (players_.contains(busName)) {
        return;
    }
    GCancellable* cancellable = g_cancellable_new();
    // The entry exists before the first answer, which keeps a second read of the same name from
    // starting and gives remove something to cancel.
    players_[busName].reading = G_CANCELLABLE(g_object_ref(cancellable));
    auto* creation = new Creation{this, busName, cancellable};
    g_dbus_connection_call(connection_, busDaemon, busDaemonPath, busDaemon, "GetConnectionUnixProcessID",
                           g_variant_new("(s)", busName.c_str()), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
                           busDaemonTimeoutMs, cancellable, onPid, creation);
}

// Second step of a read. The Creation is freed here on cancellation, otherwise handed on to
// onProxy. A failed process id lookup does not end the read; the player just goes on without one.
void MprisPlayers::onPid(GObject* connection, GAsyncResult* result, void* data)
{
    auto* creation = static_cast<Creation*>(data);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
    if (cancelled(error)) {
        g_error_free(error);
        delete creation;
        return;
    }
    g_clear_error(&error);
    if (reply) {
        guint32 pid = 0;
        g_variant_get(reply, "(u)", &pid);
        // The entry is still there: remove cancels the read before erasing it, and a cancelled
        // answer has returned above.
        creation->owner->players_[creation->busName].pid = static_cast<std::int32_t>(pid);
        g_variant_unref(reply);
    }
    // Loads the properties with the bus's default time-out; a player that never answers only keeps its
    // own entry waiting.
    g_dbus_proxy_new(creation->owner->connection_,
                     GDBusProxyFlags(G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START |
                                     G_DBUS_PROXY_FLAGS_GET_INVALIDATED_PROPERTIES),
                     nullptr, creation->busName.c_str(), "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player",
                     creation->cancellable, onProxy, creation);
}

void MprisPlayers::onProxy(GObject*, GAsyncResult* result, void* data)
{
    // Last owner of the Creation, which is freed on each way out.
    std::unique_ptr<Creation> creation(static_cast<Creation*>(data));
    GError* error = nullptr;
    GDBusProxy* proxy = g_dbus_proxy_new_finish(result, &error);
    if (cancelled(error)) {
        g_error_free(error);
        return;
    }
    g_clear_error(&error);
    creation->owner->created(*creation, proxy);
}

void MprisPlayers::created(Creation& creation, GDBusProxy* proxy)
{
    const std::string busName = creation.busName;
    Player& player = players_[busName];
    // A null `reading` marks the player as read; remove relies on it to decide whether the
    // listener hears of the end.
    g_clear_object(&player.reading);
    if (!proxy) {
        players_.erase(busName);
    } else {
        // Takes over the reference from the finish call; release gives it back.
        player.proxy = proxy;
        // A player that did not answer the read takes part in the choice once it reports something.
        gchar** names = g_dbus_proxy_get_cached_property_names(proxy);
        // Fetched, like the names, before takeState drops Metadata from the proxy's cache. Both
        // values are new references, hence the unrefs below.
        GVariant* status = g_dbus_proxy_get_cached_property(proxy, "PlaybackStatus");
        GVariant* metadata = g_dbus_proxy_get_cached_property(proxy, "Metadata");
        takeState(player, proxy, status, metadata);
        if (names) {
            player.inChoice = true;
            g_strfreev(names);
            choice_.noteActivity(busName, player.status == "Playing");
        }
        if (status) {
            g_variant_unref(status);
        }
        if (metadata) {
            g_variant_unref(metadata);
        }
        g_signal_connect(proxy, "g-properties-changed",
                         G_CALLBACK(+[](GDBusProxy* proxy, GVariant* changed, GStrv, gpointer self) {
                             static_cast<MprisPlayers*>(self)->onProxyProperties(proxy, changed, false);
                         }),
                         this);
        g_signal_connect(proxy, "g-signal",
                         G_CALLBACK(+[](GDBusProxy* proxy, gchar*, gchar* signal, GVariant*, gpointer self) {
                             if (g_strcmp0(signal, "Seeked") == 0) {
                                 static_cast<MprisPlayers*>(self)->onProxyProperties(proxy, nullptr, true);
                             }
                         }),
                         this);
        listener_(Event::Appeared, busName);
    }
    // Done for a failed read too, or Settled would wait for the timer. For the last awaited
    // player, Appeared comes before Settled.
    awaited_.erase(busName);
    settleIfRead();
}

// Returns whether the status or the metadata differ from what is stored. A null value or one of
// another type leaves the stored one as it is.
bool MprisPlayers::takeState(Player& player, GDBusProxy* proxy, GVariant* status, GVariant* metadata)
{
    bool changed = false;
    if (status && g_variant_is_of_type(status, G_VARIANT_TYPE_STRING)) {
        const char* text = g_variant_get_string(status, nullptr);
        changed = player.status != text;
        player.status = text;
    }
    if (metadata && g_variant_is_of_type(metadata, G_VARIANT_TYPE_VARDICT)) {
        const auto* bytes = static_cast<const char*>(g_variant_get_data(metadata));
        // Hashing the serialised bytes spares parsing metadata that a player merely repeats. An
        // empty dictionary can have null data, hence the "".
        const std::size_t hash = std::hash<std::string_view>()({bytes ? bytes : "", g_variant_get_size(metadata)});
        if (player.metadataHash != hash) {
            const MprisPlayerState state = MprisPlayerState::fromMetadata(metadata);
            player.trackId = state.trackId;
            player.artUrl = state.artUrl;
            player.metadataHash = hash;
            changed = true;
        }
        // Removes the proxy's own copy, so later code has to use the stored fields rather than ask
        // the proxy. The caller's reference keeps `metadata` valid.
        g_dbus_proxy_set_cached_property(proxy, "Metadata", nullptr);
    }
    return changed;
}

void MprisPlayers::onProxyProperties(GDBusProxy* proxy, GVariant* changed, bool seeked)
{
    const std::string busName = busNameOf(proxy);
    if (busName.empty()) {
        return;
    }
    Player& player = players_[busName];
    bool activity = seeked;
    if (changed) {
        GVariant* status = g_variant_lookup_value(changed, "PlaybackStatus", G_VARIANT_TYPE_STRING);
        GVariant* metadata = g_variant_lookup_value(changed, "Metadata", G_VARIANT_TYPE_VARDICT);
        // takeState stands left of the ||, so the new state is stored whatever `activity` already
        // holds.
        activity = takeState(player, proxy, status, metadata) || activity;
        if (status) {
            g_variant_unref(status);
        }
        if (metadata) {
            g_variant_unref(metadata);
        }
    }
    // A change of volume alone, for example, is passed on but does not move the player up in the
    // choice.
    if (!activity) {
        listener_(Event::PropertiesChanged, busName);
        return;
    }
    player.inChoice = true;
    choice_.noteActivity(busName, player.status == "Playing");
    listener_(seeked ? Event::Seeked : Event::Changed, busName);
}

void MprisPlayers::remove(const std::string& busName)
{
    const auto it = players_.find(busName);
    if (it == players_.end()) {
        return;
    }
    // Noted before the entry is erased, since `it` is invalid afterwards.
    const bool read = !it->second.reading;
    release(it->second);
    players_.erase(it);
    // The listener never heard of this player, so it goes without Vanished; it may have been the
    // last one awaited, though.
    if (!read) {
        awaited_.erase(busName);
        settleIfRead();
        return;
    }
    // Forgotten before the listener runs, so a listener that asks for the current player is not
    // given this one.
    choice_.forget(busName);
    listener_(Event::Vanished, busName);
}

// Leaves the pointers in place, so the caller has to drop the entry or the whole object right
// after. Cancelling makes the pending callback free its Creation.
void MprisPlayers::release(Player& player)
{
    if (player.reading) {
        g_cancellable_cancel(player.reading);
        g_object_unref(player.reading);
    }
    if (player.proxy) {
        g_signal_handlers_disconnect_by_data(player.proxy, this);
        g_object_unref(player.proxy);
    }
}

void MprisPlayers::settleIfRead()
{
    // awaited_ is also empty before the names are listed; without listed_, a player that came and
    // went early would settle too soon.
    if (listed_ && awaited_.empty()) {
        settle();
    }
}

void MprisPlayers::settle()
{
    // The timer, the list of names and the last read can each get here, and only the first one
    // counts.
    if (settled_) {
        return;
    }
    settled_ = true;
    awaited_.clear();
    // When the timer itself calls this, GLib still holds the source during dispatch, so dropping
    // our reference here is fine.
    if (settleTimer_) {
        g_source_destroy(settleTimer_);
        g_source_unref(settleTimer_);
        settleTimer_ = nullptr;
    }
    listener_(Event::Settled, "");
}

std::string MprisPlayers::busNameOf(GDBusProxy* proxy) const
{
    const auto it = std::find_if(players_.begin(), players_.end(),
                                 [&](const auto& entry) { return entry.second.proxy == proxy; });
    return it == players_.end() ? std::string() : it->first;
}

}  // namespace nolta
