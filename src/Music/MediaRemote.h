#pragma once

#include "platform/MediaCommands.h"

#include <cstdint>

// The process-wide playback command channel. The composition root installs the channel it owns before
// the first command and resets it before the channel goes; tests install their own.
namespace nolta::MediaRemote {

// Makes `channel` the one commands go to, from any thread; null resets. The caller keeps the channel
// alive until it is replaced or reset; a reset waits for a command that is being handed to it.
void install(MediaCommands* channel);
inline void reset() { install(nullptr); }

// The installed channel; none when there is none.
MediaCommands* channel();

// Sends `command` for the now-playing application `pid`; nothing when there is no channel.
void send(MediaCommand command, std::int32_t pid);

// Moves the now-playing application `pid` to `seconds`; nothing when there is no channel.
void setElapsedTime(double seconds, std::int32_t pid);

}  // namespace nolta::MediaRemote
