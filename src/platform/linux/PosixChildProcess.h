#pragma once

#include "base/MainQueue.h"
#include "platform/ChildProcess.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace nolta {

// Child processes through posix_spawn: standard output is a pipe that a reader drains, a waiter collects
// the exit status, each a serial queue of the launcher's, and both hand what they learn to the main queue. A
// child gets only the three standard descriptors. Children outlive the launcher: when it goes, their reader
// and waiter stop at once, whatever the child does, and are joined; the child's reports are dropped.
class PosixChildProcessLauncher final : public ChildProcessLauncher {
public:
    explicit PosixChildProcessLauncher(MainQueue& mainQueue);
    ~PosixChildProcessLauncher() override;
    PosixChildProcessLauncher(const PosixChildProcessLauncher&) = delete;
    PosixChildProcessLauncher& operator=(const PosixChildProcessLauncher&) = delete;

    std::unique_ptr<ChildProcess> launch(const std::string& executable, const std::vector<std::string>& arguments,
                                         ChildProcessHandlers handlers) override;

    // Output read but not yet taken by the main thread, per child, beyond which the reader stops reading,
    // so that a child writing without pause is slowed instead of this program's memory growing.
    static constexpr std::size_t outputInFlightLimit = 8 * 1024 * 1024;

    struct Delivery;
    struct Workers;

private:
    std::shared_ptr<Delivery> delivery_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Workers>> workers_;  // per child, until both have ended
};

}  // namespace nolta
