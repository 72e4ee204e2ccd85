#pragma once

#include "base/MainQueue.h"
#include "platform/ChildProcess.h"

#include <cstddef>
#include <memory>

namespace nolta {

// Child processes through posix_spawn: standard output is a pipe that a reader thread drains, a waiter
// thread collects the exit status, and both hand what they learn to the main queue. A child gets only the
// three standard descriptors. Children outlive the launcher; once it is gone their reports are dropped.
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

private:
    std::shared_ptr<Delivery> delivery_;
};

}  // namespace nolta
