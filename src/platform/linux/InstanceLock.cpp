/*
 * Takes an exclusive flock on a per-display file and ties it to the returned object through the
 * open descriptor. defaultPath() passes the environment to pathFor(), which builds the name, and
 * acquire() opens, checks and locks the file. Each failure yields a state with descriptor -1, so
 * the destructor closes a file only for a lock that was taken.
 */
#include "platform/linux/InstanceLock.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nolta {

std::string InstanceLock::defaultPath()
{
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return pathFor(std::getenv("XDG_RUNTIME_DIR"), ::getuid(), wayland && *wayland ? wayland : std::getenv("DISPLAY"));
}

std::string InstanceLock::pathFor(const char* runtimeDirectory, uid_t uid, const char* display)
{
    // ":1" → "nolta-:1.lock", "/run/user/1000/wayland-1" → "nolta-_run_user_1000_wayland-1.lock".
    std::string name = "nolta";
    if (display && *display) {
        name += '-';
        // The limit counts "nolta-" too, so at most 114 bytes of the display are kept.
        for (const char* c = display; *c && name.size() < 120; ++c) {
            const bool plain = std::isalnum(static_cast<unsigned char>(*c)) || std::strchr(".:-_", *c);
            name += plain ? *c : '_';
        }
    }
    if (runtimeDirectory && runtimeDirectory[0] == '/') {
        std::string path(runtimeDirectory);
        if (path.back() != '/') {
            path += '/';
        }
        return path + name + ".lock";
    }
    return "/tmp/" + name + "-" + std::to_string(uid) + ".lock";
}

// O_CLOEXEC matters for the lock: a started program that inherited the descriptor would keep it
// held after this process ends.
InstanceLock InstanceLock::acquire(const std::string& path)
{
    // No symlink followed and only a regular file of this user: in /tmp anyone could have put one there.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        return {State::unavailable, -1};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return {State::unavailable, -1};
    }
    int locked;
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        // errno is read before close(), which may change it.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return {busy ? State::heldElsewhere : State::unavailable, -1};
    }
    // Written only after locking, so a start that loses cannot wipe the holder's id.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // The lock holds even when the id cannot be written.
    [[maybe_unused]] const bool written =
        ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) == ssize_t(pid.size());
    return {State::held, fd};
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : state_(other.state_), fd_(other.fd_)
{
    // Otherwise the moved-from object would close the descriptor and drop the lock.
    other.fd_ = -1;
}

InstanceLock::~InstanceLock()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

}  // namespace nolta
