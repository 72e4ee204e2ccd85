#pragma once

#include "Music/NowPlaying.h"
#include "support/FakeChildProcess.h"
#include "support/FakeImageCodec.h"
#include "support/FakeNowPlayingPorts.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace nolta::testing {

// A resource directory holding a loader script, removed again with the fixture.
struct ResourceDirectory {
    std::filesystem::path path;

    ResourceDirectory()
    {
        static std::atomic<int> counter{0};
        path = std::filesystem::path(::testing::TempDir()) /
               ("nolta-resources-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path);
        std::ofstream(path / "playback-relay.pl") << "# loader\n";
    }
    ~ResourceDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    RelayCommandLine relay() const { return RelayCommandLine::inResourceDirectory(path.string()); }
};

// A started model on the manual clock whose relay is a fake child the test writes for.
struct NowPlayingFixture : ::testing::Test {
    ManualClock clock;
    ManualMainQueue queue{clock};
    FakeChildProcessLauncher processes;
    FakeImageCodec images;
    FakeNowPlayingPorts ports;
    ResourceDirectory resources;
    std::shared_ptr<NowPlaying> model = make();

    std::shared_ptr<NowPlaying> make() { return make(resources.relay()); }
    std::shared_ptr<NowPlaying> make(RelayCommandLine relay)
    {
        return std::make_shared<NowPlaying>(ports.platform(clock, queue, processes, images, std::move(relay)));
    }

    FakeChild& relay() { return processes.last(); }
    // Writes whole lines, as the relay does.
    void feed(std::string_view line)
    {
        if (processes.children.empty()) {
            model->start();
        }
        relay().write(std::string(line) + "\n");
    }
    // Lets the cover queue decode what it was given and the main queue apply the results.
    void decodeCovers()
    {
        ports.covers.runAll();
        queue.runPending();
    }
    // Writes a line and lets its cover, if any, be decoded and applied.
    void feedDecoded(std::string_view line)
    {
        feed(line);
        decodeCovers();
    }
    Instant now() const { return clock.now(); }
    // The manual clock's start, in Unix seconds, for lines that carry a timestamp.
    static constexpr double startUnix = 800000000.0 + Instant::unixOffset;
};

}  // namespace nolta::testing
