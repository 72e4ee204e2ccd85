/*
 * Plays child processes without starting any: launching stores a shared FakeChild, and the test
 * drives its output and its end through the stored handlers. Code under test holds a handle to the
 * same child, so a terminate request is visible to the test.
 */
#include "support/FakeChildProcess.h"

#include <algorithm>
#include <stdexcept>

namespace nolta::testing {

namespace {

class FakeChildHandle final : public ChildProcess {
public:
    explicit FakeChildHandle(std::shared_ptr<FakeChild> child) : child_(std::move(child)) {}
    // Only records the request; the child counts as running until the test calls end().
    void terminate() override { child_->terminateRequested = true; }

private:
    std::shared_ptr<FakeChild> child_;
};

}  // namespace

void FakeChild::write(std::string_view bytes)
{
    if (ended) {
        throw std::logic_error("a fake child wrote after its end");
    }
    handlers.onOutput(bytes);
}

void FakeChild::end(ChildTermination how)
{
    if (ended) {
        throw std::logic_error("a fake child ended twice");
    }
    // Set before the handler runs, so a handler that looks at runningCount() or launches a
    // replacement already finds this child ended.
    ended = true;
    handlers.onTermination(how);
}

std::unique_ptr<ChildProcess> FakeChildProcessLauncher::launch(const std::string& executable,
                                                               const std::vector<std::string>& arguments,
                                                               ChildProcessHandlers handlers)
{
    ++launchAttempts;
    // A refused launch counts as an attempt but leaves no child behind.
    if (refusesLaunch) {
        return nullptr;
    }
    children.push_back(std::make_shared<FakeChild>(FakeChild{executable, arguments, std::move(handlers)}));
    return std::make_unique<FakeChildHandle>(children.back());
}

int FakeChildProcessLauncher::runningCount() const
{
    return static_cast<int>(std::count_if(children.begin(), children.end(), [](const auto& c) { return !c->ended; }));
}

}  // namespace nolta::testing
