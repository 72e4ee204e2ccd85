/*
 * Opening starts a detached thread that walks a colon-separated folder list for the settings
 * program, spawns the first match with its camera page as argument, and waits for it to end. No
 * result travels back: a missing program or a failed spawn just ends the thread.
 */
#include "platform/linux/DesktopCameraPrivacySettings.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <thread>

extern char** environ;

namespace nolta {

namespace {

constexpr const char* gnomeSettings = "gnome-control-center";
constexpr const char* cameraPage = "camera";

// The regular-file test is needed because folders usually carry the execute bit too. stat follows
// symlinks, so a link to a program counts.
bool isExecutableFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

void launch(const std::string& program)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string name = gnomeSettings;
    std::string page = cameraPage;
    char* argv[] = {name.data(), page.data(), nullptr};
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // Blocks until the program ends, so launch must stay off the main thread. The pid is
    // meaningful only after a successful spawn.
    if (error == 0) {
        ::waitpid(pid, nullptr, 0);
    }
}

}  // namespace

DesktopCameraPrivacySettings::DesktopCameraPrivacySettings(std::optional<std::string> searchPath)
    : searchPath_(std::move(searchPath))
{
}

std::optional<std::string> DesktopCameraPrivacySettings::settingsProgram() const
{
    std::string path;
    if (searchPath_) {
        path = *searchPath_;
    } else if (const char* inherited = std::getenv("PATH")) {
        path = inherited;
    }
    // With "/usr/bin::bin:/opt", /usr/bin is tried first, the empty entry and "bin" are skipped,
    // then /opt is tried. The last entry has no colon, so rest becomes empty and the loop ends.
    std::string_view rest = path;
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        if (folder.empty() || folder.front() != '/') {
            continue;  // a relative entry would depend on the working folder
        }
        std::string candidate = std::string(folder) + "/" + gnomeSettings;
        if (isExecutableFile(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

void DesktopCameraPrivacySettings::open()
{
    // Captures a copy, since the detached thread may outlive this object.
    std::thread([self = *this] {
        if (const auto program = self.settingsProgram()) {
            launch(*program);
        }
    }).detach();
}

}  // namespace nolta
