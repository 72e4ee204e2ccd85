#pragma once

#include "base/Image.h"

#include <functional>
#include <string>

namespace nolta {

// Small pictures of files: a content thumbnail where one can be made, otherwise the file's icon.
class Thumbnailer {
public:
    using Completion = std::function<void(ImagePtr)>;

    virtual ~Thumbnailer() = default;

    // Makes a picture of the file at `fileURL` about `pointSize` points square at `scale` pixels per point,
    // without blocking the caller. `done` is called exactly once, on any thread, always with an image: a
    // file without a content thumbnail gets its icon, a missing file a generic icon.
    virtual void load(const std::string& fileURL, double pointSize, double scale, Completion done) = 0;
};

}  // namespace nolta
