#include "platform/linux/PosixChildProcess.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace nolta {

// The way from the children's threads to the main queue; cut when the launcher goes.
struct PosixChildProcessLauncher::Delivery {
    std::mutex mutex;
    std::condition_variable taken;  // output was taken, or the way was cut
    MainQueue* queue = nullptr;

    void post(std::function<void()> task)
    {
        std::lock_guard lock(mutex);
        if (queue) {
            queue->post(std::move(task));
        }
    }
};

namespace {

using Delivery = PosixChildProcessLauncher::Delivery;

// Output of one child that was read and not yet taken on the main thread; guarded by the delivery's mutex.
struct OutputFlow {
    std::size_t inFlight = 0;
    bool childEnded = false;
};

// Counts one chunk as in flight until its task has run or was dropped unrun by the queue.
class InFlight {
public:
    InFlight(std::shared_ptr<Delivery> delivery, std::shared_ptr<OutputFlow> flow, std::size_t size)
        : delivery_(std::move(delivery)), flow_(std::move(flow)), size_(size)
    {
    }
    ~InFlight() { release(); }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

    void release()
    {
        {
            std::lock_guard lock(delivery_->mutex);
            flow_->inFlight -= size_;
        }
        size_ = 0;
        delivery_->taken.notify_all();
    }

private:
    std::shared_ptr<Delivery> delivery_;
    std::shared_ptr<OutputFlow> flow_;
    std::size_t size_;
};

// How long the exit report waits for the output to drain. Output normally ends with the process; only a
// descendant that keeps the pipe open holds it longer.
constexpr auto outputDrainWait = std::chrono::seconds(1);
constexpr std::size_t readSize = 64 * 1024;
// Once the child has ended, the rest of its output (at most what its pipe holds, up to the largest pipe an
// unprivileged process may ask for) may pass the limit, so that it still arrives before the exit report.
constexpr std::size_t afterEndAllowance = 1024 * 1024;

struct ChildState {
    pid_t pid = 0;
    std::mutex mutex;
    std::condition_variable outputEndedChanged;
    bool outputEnded = false;
    bool reaped = false;  // once reaped the pid may name another process
    std::shared_ptr<OutputFlow> flow = std::make_shared<OutputFlow>();
};

class PosixChildProcess final : public ChildProcess {
public:
    explicit PosixChildProcess(std::shared_ptr<ChildState> state) : state_(std::move(state)) {}

    void terminate() override
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->reaped) {
            ::kill(state_->pid, SIGTERM);
        }
    }

private:
    std::shared_ptr<ChildState> state_;
};

// Waits until `size` more bytes fit in flight; false once the way to the main queue is cut.
bool awaitRoom(Delivery& delivery, OutputFlow& flow, std::size_t size)
{
    std::unique_lock lock(delivery.mutex);
    delivery.taken.wait(lock, [&] {
        const std::size_t limit = PosixChildProcessLauncher::outputInFlightLimit
                                  + (flow.childEnded ? afterEndAllowance : 0);
        return !delivery.queue || flow.inFlight + size <= limit;
    });
    if (!delivery.queue) {
        return false;
    }
    flow.inFlight += size;
    return true;
}

void readOutput(int fd, std::shared_ptr<ChildState> state, std::shared_ptr<ChildProcessHandlers> handlers,
                std::shared_ptr<Delivery> delivery)
{
    std::string buffer(readSize, '\0');
    for (;;) {
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        const auto size = static_cast<std::size_t>(count);
        if (!awaitRoom(*delivery, *state->flow, size)) {
            continue;  // nobody takes output any more: drain the pipe so the child is not stuck
        }
        auto ticket = std::make_shared<InFlight>(delivery, state->flow, size);
        delivery->post([handlers, ticket, chunk = buffer.substr(0, size)] {
            if (handlers->onOutput) {
                handlers->onOutput(chunk);
            }
            ticket->release();
        });
    }
    ::close(fd);
    std::lock_guard lock(state->mutex);
    state->outputEnded = true;
    state->outputEndedChanged.notify_all();
}

void awaitExit(std::shared_ptr<ChildState> state, std::shared_ptr<ChildProcessHandlers> handlers,
               std::shared_ptr<Delivery> delivery)
{
    // Wait without reaping, so that terminate() never signals a recycled pid.
    siginfo_t info{};
    int result = 0;
    do {
        result = ::waitid(P_PID, static_cast<id_t>(state->pid), &info, WEXITED | WNOWAIT);
    } while (result != 0 && errno == EINTR);

    ChildTermination how;
    if (result == 0) {
        if (info.si_code == CLD_EXITED) {
            how.exitStatus = info.si_status;
        } else {
            how.signal = info.si_status;
        }
    }
    {
        std::lock_guard flowLock(delivery->mutex);
        state->flow->childEnded = true;
    }
    delivery->taken.notify_all();

    std::unique_lock lock(state->mutex);
    ::waitpid(state->pid, nullptr, 0);
    state->reaped = true;
    state->outputEndedChanged.wait_for(lock, outputDrainWait, [&] { return state->outputEnded; });
    lock.unlock();

    delivery->post([handlers, how] {
        if (handlers->onTermination) {
            handlers->onTermination(how);
        }
    });
}

class SpawnSettings {
public:
    explicit SpawnSettings(int stdoutFd)
    {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_adddup2(&actions_, stdoutFd, STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // Nothing this program holds open, nor what its own parent left open, reaches the child.
        posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);

        // A child starts with no blocked signals and the default actions, whatever the program changed.
        posix_spawnattr_init(&attributes_);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes_, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGCHLD}) {
            sigaddset(&defaults, signal);
        }
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSettings()
    {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

}  // namespace

PosixChildProcessLauncher::PosixChildProcessLauncher(MainQueue& mainQueue) : delivery_(std::make_shared<Delivery>())
{
    delivery_->queue = &mainQueue;
}

PosixChildProcessLauncher::~PosixChildProcessLauncher()
{
    {
        std::lock_guard lock(delivery_->mutex);
        delivery_->queue = nullptr;
    }
    delivery_->taken.notify_all();
}

std::unique_ptr<ChildProcess> PosixChildProcessLauncher::launch(const std::string& executable,
                                                                const std::vector<std::string>& arguments,
                                                                ChildProcessHandlers handlers)
{
    // Close-on-exec from the start, so no child launched meanwhile by another thread inherits the pipe
    // and holds its end of file back.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return nullptr;
    }
    const int readEnd = pipeFds[0];
    const int writeEnd = pipeFds[1];

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    int error = 0;
    {
        SpawnSettings settings(writeEnd);
        error = ::posix_spawn(&pid, executable.c_str(), settings.actions(), settings.attributes(), argv.data(),
                              environ);
    }
    ::close(writeEnd);
    if (error != 0) {
        ::close(readEnd);
        return nullptr;
    }

    auto state = std::make_shared<ChildState>();
    state->pid = pid;
    auto shared = std::make_shared<ChildProcessHandlers>(std::move(handlers));
    std::thread(readOutput, readEnd, state, shared, delivery_).detach();
    std::thread(awaitExit, state, shared, delivery_).detach();
    return std::make_unique<PosixChildProcess>(state);
}

}  // namespace nolta
