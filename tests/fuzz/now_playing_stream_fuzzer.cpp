// Any bytes as the relay's output, cut into chunks wherever a pipe might cut them, with time passing
// between chunks and the relay ending and restarting halfway.
#include "Music/NowPlaying.h"
#include "support/FakeChildProcess.h"
#include "support/FakeImageCodec.h"
#include "support/FakeNowPlayingPorts.h"
#include "support/ManualClock.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace nolta;
using namespace nolta::testing;

namespace {

// One folder with a loader script for every run, the same for all runs (libFuzzer ends without exit handlers).
const std::filesystem::path& resources()
{
    static const std::filesystem::path path = [] {
        auto dir = std::filesystem::temp_directory_path() / "nolta-fuzz-resources";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "playback-relay.pl") << "# loader\n";
        return dir;
    }();
    return path;
}

// Chunk lengths from the input itself, so a mutation moves the cuts as well as the bytes.
struct Cuts {
    std::uint64_t state;
    std::size_t next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const auto r = state >> 33;
        return r % 4 == 0 ? 1 + r % 7 : 1 + r % 4096;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ManualClock clock;
    ManualMainQueue queue{clock};
    FakeChildProcessLauncher processes;
    FakeImageCodec images;
    FakeNowPlayingPorts ports;
    auto model = std::make_shared<NowPlaying>(
        ports.platform(clock, queue, processes, images, RelayCommandLine::inResourceDirectory(resources().string())));
    model->start();
    if (processes.children.empty()) {
        std::abort();
    }

    std::uint64_t seed = size;
    for (std::size_t i = 0; i < size && i < 16; ++i) {
        seed = seed * 131 + data[i];
    }
    Cuts cuts{seed};
    const std::string_view stream(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    bool restarted = false;
    while (at < size) {
        const std::size_t length = std::min(cuts.next(), size - at);
        processes.last().write(stream.substr(at, length));
        at += length;
        queue.advance(double(cuts.next() % 500) / 1000.0);
        (void)model->elapsed(clock.now());
        if (!restarted && at >= size / 2) {
            processes.last().end();
            queue.advance(NowPlaying::restartDelay + 0.1);
            restarted = true;
            if (processes.runningCount() != 1) {
                std::abort();
            }
        }
    }
    model->stop();
    queue.advance(NowPlaying::restartDelay + 0.1);
    return 0;
}
