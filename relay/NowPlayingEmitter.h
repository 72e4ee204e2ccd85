#pragma once

#include "Debounce.h"
#include "LineBuilder.h"
#include "MprisNowPlayingSource.h"

#include <cstdint>
#include <memory>
#include <string_view>

#include <sys/types.h>

namespace nolta {

// The relay's main loop: reads the now-playing source after each burst of changes (60 ms debounce) and on a
// 2 s poll, and writes every new line to the output. Ends the process once the parent that started it is
// gone.
class NowPlayingEmitter {
public:
    static constexpr unsigned debounceMs = 60;
    static constexpr unsigned pollIntervalMs = 2000;

    explicit NowPlayingEmitter(int outputFd);

    // Never returns while it works; returns at once, having written nothing, when there is no session bus,
    // and once the bus goes away.
    void run();

private:
    void tick();
    void emit();
    void write(std::string_view line);

    int outputFd_;
    pid_t parent_ = 0;
    Debounce debounce_;
    LineBuilder builder_;
    std::unique_ptr<MprisNowPlayingSource> source_;
};

}  // namespace nolta
