#pragma once

#include "base/SerialQueue.h"
#include "platform/MusicApplicationLauncher.h"

#include <string>

namespace nolta {

// The desktop's music application is the default handler of MP3 files, as GIO's application info names
// it (the user's and the system's mimeapps.list). Looking it up reads desktop files and launching spawns
// a process, so both happen on a queue of their own.
class GioMusicApplicationLauncher final : public MusicApplicationLauncher {
public:
    static constexpr const char* audioType = "audio/mpeg";

    GioMusicApplicationLauncher();
    void open() override;
    // Blocks until every open() so far has launched or given up.
    void waitUntilIdle() { queue_.waitUntilIdle(); }

private:
    SerialQueue queue_{"de.vexa.nolta.music-application"};
};

}  // namespace nolta
