#pragma once

#include <cstdint>

namespace nolta {

// The playback command codes the desktop's media service understands.
enum class MediaCommand : int {
    TogglePlayPause = 2,
    NextTrack = 4,
    PreviousTrack = 5,
};

// Sends playback commands to the now-playing application: the player whose process id is `pid`, else the
// most recently active player. With no player nothing is sent. Callable from the main thread; never blocks
// for long.
class MediaCommands {
public:
    virtual ~MediaCommands() = default;
    virtual void send(MediaCommand command, std::int32_t pid) = 0;
    virtual void setElapsedTime(double seconds, std::int32_t pid) = 0;
};

}  // namespace nolta
