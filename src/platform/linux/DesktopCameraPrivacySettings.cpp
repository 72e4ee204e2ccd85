/*
 * open() hands the work to the object's serial queue, where settingsProgram() tries the search
 * path's folders in order and the first match is launched; without a match nothing is launched and
 * the caller is not told.
 */
#include "platform/linux/DesktopCameraPrivacySettings.h"

#include "platform/ChildProcess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace nolta {

namespace {

constexpr const char* gnomeSettings = "gnome-control-center";
constexpr const char* cameraPage = "camera";

bool isExecutableFile(const std::string& path)
{
    struct stat info {};
    // access() also grants X_OK for a folder that may be searched, so the regular-file test keeps
    // out a folder of that name.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

DesktopCameraPrivacySettings::DesktopCameraPrivacySettings(ChildProcessLauncher& processes,
                                                           std::optional<std::string> searchPath)
    : processes_(processes), searchPath_(std::move(searchPath))
{
}

std::optional<std::string> DesktopCameraPrivacySettings::settingsProgram() const
{
    std::string path;
    // A given but empty search path finds nothing; PATH is read only when none was given.
    if (searchPath_) {
        path = *searchPath_;
    } else if (const char* inherited = std::getenv("PATH")) {
        path = inherited;
    }
    std::string_view rest = path;
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // "/usr/bin:/bin" yields "/usr/bin" and leaves "/bin"; that last entry has no colon, so
        // the rest becomes empty and the loop ends.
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
    queue_.async([this] {
        if (const auto program = settingsProgram()) {
            processes_.launch(*program, {cameraPage}, {});  // nothing to hear from it
        }
    });
}

}  // namespace nolta
