/*
 * Keeps one channel pointer behind a mutex and forwards playback commands to it.
 */
#include "Music/MediaRemote.h"

#include <mutex>

namespace nolta::MediaRemote {

namespace {

std::mutex channelMutex;
MediaCommands* installed = nullptr;

}  // namespace

void install(MediaCommands* channel)
{
    std::lock_guard lock(channelMutex);
    installed = channel;
}

MediaCommands* channel()
{
    std::lock_guard lock(channelMutex);
    return installed;
}

void send(MediaCommand command, std::int32_t pid)
{
    // Held during the call as well, so install() cannot swap the channel mid-command; the channel
    // must not call back into these functions, or it would deadlock.
    std::lock_guard lock(channelMutex);
    if (installed) {
        installed->send(command, pid);
    }
}

void setElapsedTime(double seconds, std::int32_t pid)
{
    std::lock_guard lock(channelMutex);
    if (installed) {
        installed->setElapsedTime(seconds, pid);
    }
}

}  // namespace nolta::MediaRemote
