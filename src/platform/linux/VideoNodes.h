#pragma once

#include "platform/CameraDevice.h"

#include <string>

namespace nolta {

// Outside a sandbox nobody asks the user: the permissions of the video device nodes ("video0", "video1",
// … in `directory`) are the answer. Some node usable: authorized; nodes that all refuse for lack of
// permission: denied; no node at all: authorized, so that discovery reports the missing camera. A
// permission check on the inode only: the driver is not opened, so it is cheap enough for the main thread.
CameraAuthorization videoNodeAuthorization(const std::string& directory);

// Inside a flatpak or a snap the desktop portal asks the user.
bool runsInSandbox();

}  // namespace nolta
