#pragma once

namespace nolta {

// Starts the desktop's music application, without files.
class MusicApplicationLauncher {
public:
    virtual ~MusicApplicationLauncher() = default;
    // Returns at once; the outcome is not reported. Nothing happens when the desktop names no such application.
    virtual void open() = 0;
};

}  // namespace nolta
