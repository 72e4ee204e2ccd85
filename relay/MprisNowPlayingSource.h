#pragma once

#include "ArtworkLoader.h"
#include "MprisPlayers.h"
#include "NowPlayingInfo.h"
#include "PlaybackAnchor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

typedef struct _GObject GObject;
typedef struct _GAsyncResult GAsyncResult;

namespace nolta {

// What the relay learns in one read: the now-playing information (none when no player has any), whether it
// plays, and the player's process id.
struct NowPlayingSnapshot {
    std::optional<NowPlayingInfo> info;
    bool playing = false;
    std::int32_t pid = 0;
};

// The desktop's now-playing information over MPRIS: the most recently active player's properties, its
// position as an anchor that moves only when playback really changed, its cover and its process id.
class MprisNowPlayingSource {
public:
    // None when the session bus cannot be reached. `onChange` runs on the main context whenever a player
    // appears, vanishes, changes or seeks, and once the players on the bus at the start are read;
    // `onDisconnected` once the bus has gone away.
    static std::unique_ptr<MprisNowPlayingSource> connect(std::function<void()> onChange,
                                                          std::function<void()> onDisconnected);

    // Reads the now-playing player asynchronously. `done` runs on the main context with the snapshot, or
    // not at all when the player did not answer in time (the next change or poll tries again), another
    // player took its place meanwhile (the change that made it so reads again) or the players on the bus
    // at the start are not read yet (their reading reports a change).
    void fetch(std::function<void(const NowPlayingSnapshot&)> done);

private:
    MprisNowPlayingSource(std::function<void()> onChange, std::function<void()> onDisconnected);

    struct Fetch;
    static void onProperties(GObject* source, GAsyncResult* result, void* data);
    static void onPid(GObject* source, GAsyncResult* result, void* data);

    std::function<void()> onChange_;
    std::function<void()> onDisconnected_;
    std::unique_ptr<MprisPlayers> players_;
    PlaybackAnchor anchor_;
    ArtworkLoader artwork_;
    std::shared_ptr<MprisNowPlayingSource*> lifetime_;
};

}  // namespace nolta
