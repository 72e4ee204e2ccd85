#pragma once

#include "PlayerChoice.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

typedef struct _GAsyncResult GAsyncResult;
typedef struct _GCancellable GCancellable;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GDBusProxy GDBusProxy;
typedef struct _GObject GObject;
typedef struct _GSource GSource;
typedef struct _GVariant GVariant;

namespace nolta {

// The MPRIS players on a session bus connection, with the activity that decides which one is the
// now-playing application. Every call is asynchronous and each player is read on its own, so a player that
// never answers delays no other and never blocks the main context. Used by the relay and by the program's
// playback commands, so both mean the same player.
class MprisPlayers {
public:
    enum class Event {
        Settled,            // the players on the bus at the start are read, or the wait for them is over
        Appeared,
        Vanished,
        Changed,            // status or metadata of `busName`
        Seeked,             // `busName` jumped to another position
        PropertiesChanged,  // other Player properties of `busName` changed, the rate among them
        Disconnected,       // the bus went away; nothing more will come
    };
    using Listener = std::function<void(Event, const std::string& busName)>;

    // How long the first read waits for the players already on the bus before it settles without them.
    static constexpr unsigned settleMs = 500;

    // Follows the players on `connection` on the calling thread's default main context, where the
    // listener runs; the listener must not destroy this object.
    MprisPlayers(GDBusConnection* connection, Listener listener);
    // The same on the session bus; none when it cannot be reached. Losing the bus is reported as
    // Disconnected and does not end the process.
    static std::unique_ptr<MprisPlayers> connectToSessionBus(Listener listener);
    ~MprisPlayers();

    MprisPlayers(const MprisPlayers&) = delete;
    MprisPlayers& operator=(const MprisPlayers&) = delete;

    GDBusConnection* connection() const { return connection_; }

    // True once the players that were on the bus at the start are known (or no longer waited for).
    bool settled() const { return settled_; }
    // The now-playing player's bus name.
    std::optional<std::string> current() const;
    // The best-ranked player whose process is `pid`, else any other such player on the bus.
    std::optional<std::string> playerWithPid(std::int32_t pid) const;
    // The mpris:trackid of the player's current track, "" when it has none.
    std::string trackId(const std::string& busName) const;
    // The mpris:artUrl of the player's current track, "" when it has none.
    std::string artUrl(const std::string& busName) const;
    // Every player whose first read is done, by bus name.
    std::vector<std::string> busNames() const;
    // The players on the bus whose first read has not come back yet: a hung one stays here.
    std::vector<std::string> busNamesBeingRead() const;

    static constexpr const char* busNamePrefix = "org.mpris.MediaPlayer2.";

private:
    struct Player {
        GCancellable* reading = nullptr;  // set until the player's first read is done
        GDBusProxy* proxy = nullptr;
        std::int32_t pid = 0;
        std::string status;
        // What is kept of the Metadata: the two addresses asked for and a hash that tells a change. The
        // proxy's copy is dropped, so a player's huge metadata is not held on to.
        std::string trackId;
        std::string artUrl;
        std::optional<std::size_t> metadataHash;
        bool inChoice = false;  // false until the player has answered or reported something
    };
    struct Creation;

    void onNameOwnerChanged(GVariant* parameters);
    void add(const std::string& busName);
    void remove(const std::string& busName);
    void created(Creation& creation, GDBusProxy* proxy);
    void onProxyProperties(GDBusProxy* proxy, GVariant* changed, bool seeked);
    bool takeState(Player& player, GDBusProxy* proxy, GVariant* status, GVariant* metadata);
    void settle();
    void settleIfRead();
    std::string busNameOf(GDBusProxy* proxy) const;
    void release(Player& player);

    static void onNamesListed(GObject* connection, GAsyncResult* result, void* self);
    static void onPid(GObject* connection, GAsyncResult* result, void* creation);
    static void onProxy(GObject* source, GAsyncResult* result, void* creation);

    GDBusConnection* connection_;
    Listener listener_;
    GCancellable* cancellable_;  // cancelled when this object goes: no callback reaches it afterwards
    unsigned nameSubscription_ = 0;
    unsigned long closedHandler_ = 0;
    GSource* settleTimer_ = nullptr;
    bool listed_ = false;
    bool settled_ = false;
    std::set<std::string> awaited_;                // listed at the start and not read yet
    std::map<std::string, Player> players_;  // by bus name, those still being read too
    PlayerChoice choice_;
};

}  // namespace nolta
