#pragma once

#include "PlayerChoice.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _PlayerctlPlayer PlayerctlPlayer;
typedef struct _PlayerctlPlayerManager PlayerctlPlayerManager;
typedef struct _PlayerctlPlayerName PlayerctlPlayerName;

namespace nolta {

// The MPRIS players on the session bus, followed through libplayerctl on the thread's GLib main context,
// with the activity that decides which one is the now-playing application. Used by the relay and by the
// program's playback commands, so both mean the same player.
class MprisPlayers {
public:
    enum class Event {
        Appeared,
        Vanished,
        Changed,            // status or metadata of `busName`
        Seeked,             // `busName` jumped to another position
        PropertiesChanged,  // some player's Player properties changed (rate included); `busName` is ""
    };
    using Listener = std::function<void(Event, const std::string& busName)>;

    // Starts following the players; none when the session bus cannot be reached. The listener runs on the
    // main context and must not destroy this object.
    static std::unique_ptr<MprisPlayers> connect(Listener listener);
    ~MprisPlayers();

    MprisPlayers(const MprisPlayers&) = delete;
    MprisPlayers& operator=(const MprisPlayers&) = delete;

    GDBusConnection* connection() const { return connection_; }

    // The now-playing player's bus name.
    std::optional<std::string> current() const;
    // The best-ranked player whose process is `pid`.
    std::optional<std::string> playerWithPid(std::int32_t pid) const;
    // The mpris:trackid of the player's current track, "" when it has none.
    std::string trackId(const std::string& busName) const;

    static constexpr const char* busNamePrefix = "org.mpris.MediaPlayer2.";

private:
    struct Player {
        PlayerctlPlayer* player = nullptr;
        std::int32_t pid = 0;
    };

    MprisPlayers(GDBusConnection* connection, PlayerctlPlayerManager* manager, Listener listener);
    void add(PlayerctlPlayerName* name);
    void remove(PlayerctlPlayerName* name);
    void noteActivity(PlayerctlPlayer* player, bool seeked);
    std::string busNameOf(PlayerctlPlayer* player) const;

    static void onNameAppeared(PlayerctlPlayerManager*, PlayerctlPlayerName* name, void* self);
    static void onNameVanished(PlayerctlPlayerManager*, PlayerctlPlayerName* name, void* self);
    static void onStatus(PlayerctlPlayer* player, int status, void* self);
    static void onMetadata(PlayerctlPlayer* player, void* metadata, void* self);
    static void onSeeked(PlayerctlPlayer* player, std::int64_t position, void* self);

    GDBusConnection* connection_;
    PlayerctlPlayerManager* manager_;
    Listener listener_;
    unsigned propertiesSubscription_ = 0;
    std::map<std::string, Player> players_;  // by bus name
    PlayerChoice choice_;
};

}  // namespace nolta
