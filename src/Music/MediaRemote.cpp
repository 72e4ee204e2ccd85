#include "Music/MediaRemote.h"

#include <mutex>
#include <utility>

namespace nolta::MediaRemote {

namespace {

std::mutex lookupMutex;
std::function<MediaCommands*()> installedLookup;

}  // namespace

void setLookup(std::function<MediaCommands*()> lookup)
{
    std::lock_guard lock(lookupMutex);
    installedLookup = std::move(lookup);
}

MediaCommands* channel()
{
    // A failed lookup is kept too: there is nothing a second attempt would find.
    static MediaCommands* const resolved = [] {
        std::function<MediaCommands*()> lookup;
        {
            std::lock_guard lock(lookupMutex);
            lookup = installedLookup;
        }
        return lookup ? lookup() : nullptr;
    }();
    return resolved;
}

void send(MediaCommand command, std::int32_t pid)
{
    if (auto* commands = channel()) {
        commands->send(command, pid);
    }
}

void setElapsedTime(double seconds, std::int32_t pid)
{
    if (auto* commands = channel()) {
        commands->setElapsedTime(seconds, pid);
    }
}

}  // namespace nolta::MediaRemote
