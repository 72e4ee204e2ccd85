/*
 * Judges camera access from the file system alone. The scan takes the numbered video nodes of a
 * directory, stops at the first one this process may read and write, and otherwise reports a
 * refusal only if a permission error was seen. A separate check looks for the marks a flatpak or a
 * snap leaves.
 */
#include "platform/linux/VideoNodes.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace nolta {

namespace {

// Digits must follow the prefix up to the end: "video0" passes, "video" and "video1a" do not.
bool isVideoNodeName(const char* name)
{
    if (std::strncmp(name, "video", 5) != 0 || name[5] == '\0') {
        return false;
    }
    for (const char* c = name + 5; *c; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace

CameraAuthorization videoNodeAuthorization(const std::string& directory)
{
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        return CameraAuthorization::authorized;
    }
    // On success the stream owns the descriptor, and closedir() closes both.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(dirFd), ::closedir);
    if (!dir) {
        ::close(dirFd);
        return CameraAuthorization::authorized;
    }
    bool refused = false;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!isVideoNodeName(entry->d_name)) {
            continue;
        }
        // The same check open() makes, against the effective ids, without waking the driver.
        if (::faccessat(::dirfd(dir.get()), entry->d_name, R_OK | W_OK, AT_EACCESS) == 0) {
            return CameraAuthorization::authorized;
        }
        // Other errors, such as a node unplugged since it was listed, do not count as a refusal.
        if (errno == EACCES || errno == EPERM) {
            refused = true;
        }
    }
    return refused ? CameraAuthorization::denied : CameraAuthorization::authorized;
}

bool runsInSandbox()
{
    const char* snap = std::getenv("SNAP");
    return ::access("/.flatpak-info", F_OK) == 0 || (snap && *snap);
}

}  // namespace nolta
