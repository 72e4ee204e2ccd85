#pragma once

#include "platform/MediaCommands.h"

#include <cstdint>
#include <functional>

// The process-wide playback command channel. It is looked up once, on the first command of the run and
// from whichever thread sends it; the answer, a channel or none, holds until the process ends.
namespace nolta::MediaRemote {

// How the channel is found; the program's entry installs it before the first command.
void setLookup(std::function<MediaCommands*()> lookup);

// The channel, looked up on first use; none when there is none.
MediaCommands* channel();

// Sends `command` for the now-playing application `pid`; nothing when there is no channel.
void send(MediaCommand command, std::int32_t pid);

// Moves the now-playing application `pid` to `seconds`; nothing when there is no channel.
void setElapsedTime(double seconds, std::int32_t pid);

}  // namespace nolta::MediaRemote
