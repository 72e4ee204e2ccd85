#pragma once

#include "base/SerialQueue.h"
#include "platform/CameraPrivacySettings.h"

#include <optional>
#include <string>

namespace nolta {

class ChildProcessLauncher;

// GNOME's settings open on their camera privacy page with `gnome-control-center camera`; other desktops
// have no such page, and then nothing opens. The lookup runs on a queue of its own; the settings program is a
// child of `processes`, which collects it when it ends.
class DesktopCameraPrivacySettings final : public CameraPrivacySettings {
public:
    // `searchPath`: the folders to look in, in PATH's form; the process's PATH when none is given.
    explicit DesktopCameraPrivacySettings(ChildProcessLauncher& processes,
                                          std::optional<std::string> searchPath = std::nullopt);

    void open() override;

    // The settings program on the search path; none where the desktop has no camera page. Blocks on the
    // file system.
    std::optional<std::string> settingsProgram() const;

private:
    ChildProcessLauncher& processes_;
    std::optional<std::string> searchPath_;
    SerialQueue queue_{"de.vexa.nolta.privacy"};  // last: joined before the rest goes
};

}  // namespace nolta
