#include "MprisPlayers.h"

#include "MprisPlayerState.h"

#include <gio/gio.h>
#include <playerctl/playerctl.h>

#include <algorithm>

namespace nolta {

namespace {

constexpr int callTimeoutMs = 1000;

bool isPlaying(PlayerctlPlayer* player)
{
    PlayerctlPlaybackStatus status = PLAYERCTL_PLAYBACK_STATUS_STOPPED;
    g_object_get(player, "playback-status", &status, nullptr);
    return status == PLAYERCTL_PLAYBACK_STATUS_PLAYING;
}

}  // namespace

std::unique_ptr<MprisPlayers> MprisPlayers::connect(Listener listener)
{
    GError* error = nullptr;
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!connection) {
        g_clear_error(&error);
        return nullptr;
    }
    PlayerctlPlayerManager* manager = playerctl_player_manager_new(&error);
    if (!manager) {
        g_clear_error(&error);
        g_object_unref(connection);
        return nullptr;
    }
    return std::unique_ptr<MprisPlayers>(new MprisPlayers(connection, manager, std::move(listener)));
}

MprisPlayers::MprisPlayers(GDBusConnection* connection, PlayerctlPlayerManager* manager, Listener listener)
    : connection_(connection), manager_(manager), listener_(std::move(listener))
{
    g_signal_connect(manager_, "name-appeared", G_CALLBACK(onNameAppeared), this);
    g_signal_connect(manager_, "name-vanished", G_CALLBACK(onNameVanished), this);

    // Rate and other changes that libplayerctl does not signal; only used to wake the reader up.
    propertiesSubscription_ = g_dbus_connection_signal_subscribe(
        connection_, nullptr, "org.freedesktop.DBus.Properties", "PropertiesChanged", "/org/mpris/MediaPlayer2",
        "org.mpris.MediaPlayer2.Player", G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, gpointer self) {
            static_cast<MprisPlayers*>(self)->listener_(Event::PropertiesChanged, "");
        },
        this, nullptr);

    GList* names = nullptr;
    g_object_get(manager_, "player-names", &names, nullptr);
    for (GList* item = names; item; item = item->next) {
        add(static_cast<PlayerctlPlayerName*>(item->data));
    }
}

MprisPlayers::~MprisPlayers()
{
    g_dbus_connection_signal_unsubscribe(connection_, propertiesSubscription_);
    g_signal_handlers_disconnect_by_data(manager_, this);
    for (auto& [busName, entry] : players_) {
        g_signal_handlers_disconnect_by_data(entry.player, this);
        g_object_unref(entry.player);
    }
    g_object_unref(manager_);
    g_object_unref(connection_);
}

std::optional<std::string> MprisPlayers::current() const
{
    return choice_.current();
}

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
    return std::nullopt;
}

std::string MprisPlayers::trackId(const std::string& busName) const
{
    const auto it = players_.find(busName);
    if (it == players_.end()) {
        return "";
    }
    GVariant* metadata = nullptr;
    g_object_get(it->second.player, "metadata", &metadata, nullptr);
    std::string id = MprisPlayerState::fromMetadata(metadata).trackId;
    if (metadata) {
        g_variant_unref(metadata);
    }
    return id;
}

void MprisPlayers::add(PlayerctlPlayerName* name)
{
    if (!name || name->source != PLAYERCTL_SOURCE_DBUS_SESSION || !name->instance) {
        return;
    }
    const std::string instance = name->instance;
    // playerctld mirrors whichever player was active last; it is no player of its own.
    if (instance == "playerctld" || instance.starts_with("playerctld.")) {
        return;
    }
    const std::string busName = busNamePrefix + instance;
    if (players_.contains(busName)) {
        return;
    }
    GError* error = nullptr;
    PlayerctlPlayer* player = playerctl_player_new_from_name(name, &error);
    if (!player) {
        g_clear_error(&error);
        return;
    }
    players_[busName] = Player{player, 0};
    g_signal_connect(player, "playback-status", G_CALLBACK(onStatus), this);
    g_signal_connect(player, "metadata", G_CALLBACK(onMetadata), this);
    g_signal_connect(player, "seeked", G_CALLBACK(onSeeked), this);
    choice_.noteActivity(busName, isPlaying(player));

    // The bus daemon answers at once, and a name's owner keeps its process while it owns the name.
    if (GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "GetConnectionUnixProcessID", g_variant_new("(s)", busName.c_str()), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, nullptr)) {
        guint32 pid = 0;
        g_variant_get(reply, "(u)", &pid);
        players_[busName].pid = static_cast<std::int32_t>(pid);
        g_variant_unref(reply);
    }

    listener_(Event::Appeared, busName);
}

void MprisPlayers::remove(PlayerctlPlayerName* name)
{
    if (!name || name->source != PLAYERCTL_SOURCE_DBUS_SESSION || !name->instance) {
        return;
    }
    const std::string busName = busNamePrefix + std::string(name->instance);
    const auto it = players_.find(busName);
    if (it == players_.end()) {
        return;
    }
    g_signal_handlers_disconnect_by_data(it->second.player, this);
    g_object_unref(it->second.player);
    players_.erase(it);
    choice_.forget(busName);
    listener_(Event::Vanished, busName);
}

std::string MprisPlayers::busNameOf(PlayerctlPlayer* player) const
{
    const auto it = std::find_if(players_.begin(), players_.end(),
                                 [&](const auto& entry) { return entry.second.player == player; });
    return it == players_.end() ? std::string() : it->first;
}

void MprisPlayers::noteActivity(PlayerctlPlayer* player, bool seeked)
{
    const std::string busName = busNameOf(player);
    if (busName.empty()) {
        return;
    }
    choice_.noteActivity(busName, isPlaying(player));
    listener_(seeked ? Event::Seeked : Event::Changed, busName);
}

void MprisPlayers::onNameAppeared(PlayerctlPlayerManager*, PlayerctlPlayerName* name, void* self)
{
    static_cast<MprisPlayers*>(self)->add(name);
}

void MprisPlayers::onNameVanished(PlayerctlPlayerManager*, PlayerctlPlayerName* name, void* self)
{
    static_cast<MprisPlayers*>(self)->remove(name);
}

void MprisPlayers::onStatus(PlayerctlPlayer* player, int, void* self)
{
    static_cast<MprisPlayers*>(self)->noteActivity(player, false);
}

void MprisPlayers::onMetadata(PlayerctlPlayer* player, void*, void* self)
{
    static_cast<MprisPlayers*>(self)->noteActivity(player, false);
}

void MprisPlayers::onSeeked(PlayerctlPlayer* player, std::int64_t, void* self)
{
    static_cast<MprisPlayers*>(self)->noteActivity(player, true);
}

}  // namespace nolta
