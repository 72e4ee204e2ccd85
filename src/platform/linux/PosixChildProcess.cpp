#include "platform/linux/PosixChildProcess.h"

#include "base/SerialQueue.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace nolta {

// The way from the children's workers to the main queue; cut when the launcher goes, which also wakes every
// worker through `stopping`.
struct PosixChildProcessLauncher::Delivery {
    std::mutex mutex;
    std::condition_variable taken;  // output was taken, or the way was cut
    MainQueue* queue = nullptr;
    const int stopping = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    Delivery() = default;
    ~Delivery() { ::close(stopping); }
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

    void post(std::function<void()> task)
    {
        std::lock_guard lock(mutex);
        if (queue) {
            queue->post(std::move(task));
        }
    }
};

// The reader and the waiter of one child.
struct PosixChildProcessLauncher::Workers {
    std::atomic<int> running{2};
    SerialQueue reader{"de.vexa.nolta.child-out"};
    SerialQueue waiter{"de.vexa.nolta.child-end"};
};

namespace {

using Delivery = PosixChildProcessLauncher::Delivery;

// Waits until `fd` can be read (or has hung up); false once the launcher stops first.
bool awaitReadable(int fd, int stopping)
{
    pollfd fds[] = {{fd, POLLIN, 0}, {stopping, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready > 0 && fds[1].revents == 0;
    }
}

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
    while (awaitReadable(fd, delivery->stopping)) {
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        const auto size = static_cast<std::size_t>(count);
        if (!awaitRoom(*delivery, *state->flow, size)) {
            break;  // the launcher is going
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

enum class End { exited, unknown, stopping };

// Waits for the child's end without reaping it, so that terminate() never signals a recycled pid; `stopping`
// when the launcher stops first. Where the kernel offers no process descriptor, looks every 50 ms.
End awaitEnd(pid_t pid, int stopping, siginfo_t& info)
{
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    pollfd fds[] = {{stopping, POLLIN, 0}, {process, POLLIN, 0}};
    End end = End::stopping;
    for (;;) {
        const int ready = ::poll(fds, process >= 0 ? 2 : 1, process >= 0 ? -1 : 50);
        if (ready < 0 && errno != EINTR) {
            end = End::unknown;
            break;
        }
        if (ready > 0 && fds[0].revents != 0) {
            break;
        }
        info = {};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | WNOHANG) != 0) {
            if (errno == EINTR) {
                continue;
            }
            end = End::unknown;
            break;
        }
        if (info.si_pid == pid) {
            end = End::exited;
            break;
        }
    }
    if (process >= 0) {
        ::close(process);
    }
    return end;
}

void awaitExit(std::shared_ptr<ChildState> state, std::shared_ptr<ChildProcessHandlers> handlers,
               std::shared_ptr<Delivery> delivery)
{
    siginfo_t info{};
    const End end = awaitEnd(state->pid, delivery->stopping, info);
    if (end == End::stopping) {
        return;  // the child is left to run, unreaped
    }

    ChildTermination how;
    if (end == End::exited) {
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
    ::eventfd_write(delivery_->stopping, 1);
    std::lock_guard lock(mutex_);
    workers_.clear();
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
    std::lock_guard lock(mutex_);
    // The workers of children that have ended are joined here, at the next launch.
    std::erase_if(workers_, [](const auto& workers) { return workers->running == 0; });
    auto& workers = *workers_.emplace_back(std::make_unique<Workers>());
    workers.reader.async([readEnd, state, shared, delivery = delivery_, &workers] {
        readOutput(readEnd, state, shared, delivery);
        --workers.running;
    });
    workers.waiter.async([state, shared, delivery = delivery_, &workers] {
        awaitExit(state, shared, delivery);
        --workers.running;
    });
    return std::make_unique<PosixChildProcess>(state);
}

}  // namespace nolta
