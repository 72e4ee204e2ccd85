/*
 * Turns playback commands and seeks into D-Bus calls to an MPRIS player. The caller's thread only
 * picks the method name or converts the time; choosing the player and sending the call happen in a
 * task posted to the client's thread, which owns the player list. A task posted while the players
 * are still being read waits for them, so the target is chosen from their state when the task
 * runs, not when the command was given.
 */
#include "platform/linux/mpris/MprisMediaCommands.h"

#include "MprisPlayers.h"
#include "platform/linux/mpris/MprisClientThread.h"

#include <gio/gio.h>

#include <cmath>
#include <optional>
#include <string>

namespace nolta {

namespace {

constexpr int callTimeoutMs = 5000;

// Fire and forget: the player's next report is the only feedback.
void call(GDBusConnection* connection, const std::string& busName, const char* method, GVariant* arguments)
{
    // NO_AUTO_START keeps a command from launching a player that has left the bus.
    g_dbus_connection_call(connection, busName.c_str(), "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player",
                           method, arguments, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, callTimeoutMs, nullptr,
                           [](GObject* source, GAsyncResult* result, gpointer) {
                               GError* error = nullptr;
                               if (GVariant* reply =
                                       g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error)) {
                                   g_variant_unref(reply);
                               }
                               g_clear_error(&error);
                           },
                           nullptr);
}

// Null for a value outside the enum, which send drops.
const char* methodFor(MediaCommand command)
{
    switch (command) {
    case MediaCommand::TogglePlayPause: return "PlayPause";
    case MediaCommand::NextTrack: return "Next";
    case MediaCommand::PreviousTrack: return "Previous";
    }
    return nullptr;
}

// A pid that belongs to no player falls back to the current one, so a stale pid still reaches a
// player if there is one.
std::optional<std::string> target(const MprisPlayers& players, std::int32_t pid)
{
    if (auto byPid = players.playerWithPid(pid)) {
        return byPid;
    }
    return players.current();
}

}  // namespace

// Started now, so that it follows the players' activity from the start for its fallback choice.
MprisMediaCommands::MprisMediaCommands() : client_(std::make_shared<MprisClientThread>()) {}

MprisMediaCommands::MprisMediaCommands(std::shared_ptr<MprisClientThread> client) : client_(std::move(client)) {}

MprisMediaCommands::~MprisMediaCommands() = default;

void MprisMediaCommands::send(MediaCommand command, std::int32_t pid)
{
    const char* method = methodFor(command);
    if (!method) {
        return;
    }
    // `method` points to a string literal, so it is still valid when the task runs after send has
    // returned.
    client_->post([method, pid](MprisPlayers& players) {
        if (const auto busName = target(players, pid)) {
            call(players.connection(), *busName, method, nullptr);
        }
    });
}

void MprisMediaCommands::setElapsedTime(double seconds, std::int32_t pid)
{
    // llround has no defined result for NaN, infinity or values beyond 64 bits. 9.2e12 s is 9.2e18
    // µs, just below the limit of about 9.22e18.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.2e12) {
        return;
    }
    const auto microseconds = static_cast<gint64>(std::llround(seconds * 1e6));
    client_->post([microseconds, pid](MprisPlayers& players) {
        const auto busName = target(players, pid);
        // SetPosition names the track it means, so a seek that arrives after a track change is ignored.
        const std::string trackId = busName ? players.trackId(*busName) : "";
        // Also empty without a player, so past this check `busName` holds a value.
        if (!trackId.empty()) {
            call(players.connection(), *busName, "SetPosition", g_variant_new("(ox)", trackId.c_str(), microseconds));
        }
    });
}

}  // namespace nolta
