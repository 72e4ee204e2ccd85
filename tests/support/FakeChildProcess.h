#pragma once

#include "platform/ChildProcess.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nolta::testing {

// One launched fake process. The test plays the child: it writes output and ends it; the handlers run at
// once, on the test's thread, as the real launcher runs them on the main queue.
struct FakeChild {
    std::string executable;
    std::vector<std::string> arguments;
    ChildProcessHandlers handlers;
    bool terminateRequested = false;
    bool ended = false;

    void write(std::string_view bytes);
    void end(ChildTermination how = {});
};

// Launches fake children and keeps every one of them, in launch order.
class FakeChildProcessLauncher final : public ChildProcessLauncher {
public:
    bool refusesLaunch = false;
    int launchAttempts = 0;
    std::vector<std::shared_ptr<FakeChild>> children;

    std::unique_ptr<ChildProcess> launch(const std::string& executable, const std::vector<std::string>& arguments,
                                         ChildProcessHandlers handlers) override;

    FakeChild& last() { return *children.back(); }
    // Children launched and not yet ended.
    int runningCount() const;
};

}  // namespace nolta::testing
