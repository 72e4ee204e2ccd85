#pragma once

#include "Music/NowPlaying.h"
#include "base/Observation.h"
#include "platform/MusicApplicationLauncher.h"
#include "platform/RunningApplications.h"
#include "support/FakeHttpClient.h"
#include "support/FakeMediaCommands.h"
#include "support/ManualTaskQueue.h"
#include "support/MemorySettings.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace nolta::testing {

// Applications by process id, as the test says; records what it was asked to activate.
class FakeRunningApplications final : public RunningApplications {
public:
    std::vector<std::int32_t> activated;

    void set(std::int32_t pid, RunningApplication application)
    {
        running_[pid] = std::move(application);
        generation_.set(generation_.peek() + 1);
    }
    void remove(std::int32_t pid)
    {
        running_.erase(pid);
        generation_.set(generation_.peek() + 1);
    }

    std::optional<RunningApplication> application(std::int32_t pid) const override
    {
        (void)generation_.get();
        const auto it = running_.find(pid);
        return it == running_.end() ? std::nullopt : std::optional(it->second);
    }
    void activate(std::int32_t pid) override { activated.push_back(pid); }

private:
    std::map<std::int32_t, RunningApplication> running_;
    Observable<int> generation_{0};
};

class FakeMusicApplicationLauncher final : public MusicApplicationLauncher {
public:
    int opened = 0;
    void open() override { ++opened; }
};

// What a NowPlaying reaches besides time, the main queue, the relay and the decoder: the cover queue,
// run by the test, and the fetcher's ports. The search service is a closed loopback port; the fake HTTP
// client answers only what the test serves anyway.
struct FakeNowPlayingPorts {
    ManualTaskQueue covers;
    FakeHttpClient http;
    FakePlayerArtworkAddress players;
    MemorySettings settings;
    FakeRunningApplications applications;
    FakeMediaCommands commands;
    std::mutex logMutex;
    std::vector<std::string> logLines;

    FakeNowPlayingPorts() { settings.stored["artworkSearchURL"] = "http://127.0.0.1:9"; }

    NowPlayingPlatform platform(const Clock& clock, MainQueue& queue, ChildProcessLauncher& processes,
                                const ImageCodec& codec, RelayCommandLine relay = {})
    {
        return {clock,    queue,    processes,    codec, covers, http, players, settings, applications, commands,
                std::move(relay), [this](const std::string& line) {
                    std::lock_guard lock(logMutex);
                    logLines.push_back(line);
                }};
    }
    std::vector<std::string> log()
    {
        std::lock_guard lock(logMutex);
        return logLines;
    }
};

}  // namespace nolta::testing
