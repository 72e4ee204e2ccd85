#pragma once

#include <string>
#include <vector>

namespace nolta {

// What a drop on the notch hands to the shelf.
struct NotchDrop {
    // The file URLs among the dropped URLs, in their order; the drop is accepted only if this is not empty.
    static std::vector<std::string> fileURLs(const std::vector<std::string>& droppedURLs);
};

}  // namespace nolta
