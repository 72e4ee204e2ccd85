#pragma once

#include "platform/CameraPrivacySettings.h"

#include <optional>
#include <string>

namespace nolta {

// GNOME's settings open on their camera privacy page with `gnome-control-center camera`; other desktops
// have no such page, and then nothing opens. The lookup and the launch run on a thread of their own, which
// also collects the settings program when it ends.
class DesktopCameraPrivacySettings final : public CameraPrivacySettings {
public:
    // `searchPath`: the folders to look in, in PATH's form; the process's PATH when none is given.
    explicit DesktopCameraPrivacySettings(std::optional<std::string> searchPath = std::nullopt);

    void open() override;

    // The settings program on the search path; none where the desktop has no camera page. Blocks on the
    // file system.
    std::optional<std::string> settingsProgram() const;

private:
    std::optional<std::string> searchPath_;
};

}  // namespace nolta
