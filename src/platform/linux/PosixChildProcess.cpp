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

// How long the exit report waits for the output to drain. Output normally ends with the process; only a
// descendant that keeps the pipe open holds it longer.
constexpr auto outputDrainWait = std::chrono::seconds(1);
constexpr std::size_t readSize = 64 * 1024;

struct ChildState {
    pid_t pid = 0;
    std::mutex mutex;
    std::condition_variable outputEndedChanged;
    bool outputEnded = false;
    bool reaped = false;  // once reaped the pid may name another process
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

void readOutput(int fd, std::shared_ptr<ChildState> state, std::shared_ptr<ChildProcessHandlers> handlers,
                std::shared_ptr<PosixChildProcessLauncher::Delivery> delivery)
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
        delivery->post([handlers, chunk = buffer.substr(0, static_cast<std::size_t>(count))] {
            if (handlers->onOutput) {
                handlers->onOutput(chunk);
            }
        });
    }
    ::close(fd);
    std::lock_guard lock(state->mutex);
    state->outputEnded = true;
    state->outputEndedChanged.notify_all();
}

void awaitExit(std::shared_ptr<ChildState> state, std::shared_ptr<ChildProcessHandlers> handlers,
               std::shared_ptr<PosixChildProcessLauncher::Delivery> delivery)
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
    std::lock_guard lock(delivery_->mutex);
    delivery_->queue = nullptr;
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
