#pragma once

#include <string>

namespace nolta {

// The desktop's handling of files: opening with the default application, showing in the file manager.
// Neither blocks the caller, and neither reports its outcome.
class Workspace {
public:
    virtual ~Workspace() = default;

    virtual void open(const std::string& url) = 0;
    // Shows the file manager with the file or folder at `fileURL` selected.
    virtual void revealInFileViewer(const std::string& fileURL) = 0;
};

}  // namespace nolta
