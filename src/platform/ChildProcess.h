#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nolta {

// How a child process ended: its exit status, or the signal that ended it (then `signal` is non-zero).
struct ChildTermination {
    int exitStatus = 0;
    int signal = 0;
};

// What a running child reports, always on the main thread: the bytes of its standard output in the order
// they were read, then, after the last of them, its termination. Each runs once the owner allows; hold the
// owner weakly.
struct ChildProcessHandlers {
    std::function<void(std::string_view chunk)> onOutput;
    std::function<void(ChildTermination)> onTermination;
};

// A launched child process. Dropping the handle neither stops the process nor its reports.
class ChildProcess {
public:
    virtual ~ChildProcess() = default;
    // Politely asks the process to end (SIGTERM). Its termination is reported as usual.
    virtual void terminate() = 0;
};

// Starts child processes: `executable` (an absolute path) with `arguments`, standard output a new pipe
// read off the main thread, standard error the null device; standard input, environment and working
// directory inherited. None when the launch fails.
class ChildProcessLauncher {
public:
    virtual ~ChildProcessLauncher() = default;
    virtual std::unique_ptr<ChildProcess> launch(const std::string& executable,
                                                 const std::vector<std::string>& arguments,
                                                 ChildProcessHandlers handlers) = 0;
};

}  // namespace nolta
