#pragma once

#include "base/MainQueue.h"
#include "platform/ChildProcess.h"

#include <memory>

namespace nolta {

// Child processes through posix_spawn: standard output is a pipe that a reader thread drains, a waiter
// thread collects the exit status, and both hand what they learn to the main queue. Children outlive
// the launcher; once it is gone their reports are dropped.
class PosixChildProcessLauncher final : public ChildProcessLauncher {
public:
    explicit PosixChildProcessLauncher(MainQueue& mainQueue);
    ~PosixChildProcessLauncher() override;
    PosixChildProcessLauncher(const PosixChildProcessLauncher&) = delete;
    PosixChildProcessLauncher& operator=(const PosixChildProcessLauncher&) = delete;

    std::unique_ptr<ChildProcess> launch(const std::string& executable, const std::vector<std::string>& arguments,
                                         ChildProcessHandlers handlers) override;

    struct Delivery;

private:
    std::shared_ptr<Delivery> delivery_;
};

}  // namespace nolta
