#pragma once

#include <string>
#include <sys/types.h>

namespace nolta {

// One Nolta per display where no session bus decides: an exclusive flock on a file in the user's runtime
// folder, named after the display, held for as long as the process runs. The kernel drops it when the process ends, however it ends, so a file left by a
// dead process blocks nothing. The file is never removed (removing it would let two starts lock two files);
// it holds the holder's process id, for a person to see which process that is.
class InstanceLock {
public:
    enum class State {
        held,           // this process is the one Nolta
        heldElsewhere,  // another process holds it
        unavailable,    // no lock could be taken (no folder, not our file, …); the start goes ahead
    };

    // $XDG_RUNTIME_DIR/nolta-<display>.lock when the variable names an absolute path, else
    // /tmp/nolta-<display>-<uid>.lock; the display is $WAYLAND_DISPLAY, else $DISPLAY, with anything but
    // letters, digits and ".:-_" written as "_".
    static std::string defaultPath();
    static std::string pathFor(const char* runtimeDirectory, uid_t uid, const char* display);

    static InstanceLock acquire(const std::string& path);

    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&&) = delete;
    ~InstanceLock();

    State state() const { return state_; }

private:
    InstanceLock(State state, int fd) : state_(state), fd_(fd) {}

    State state_;
    int fd_;
};

}  // namespace nolta
