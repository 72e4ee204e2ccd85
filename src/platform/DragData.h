#pragma once

#include <string>
#include <vector>

namespace nolta {

// The data of the drag under way on the desktop: a generation that grows with each new drag, and the data's
// types.
class DragData {
public:
    virtual ~DragData() = default;
    static constexpr const char* fileURLType = "text/uri-list";

    virtual long generation() const = 0;
    // Empty when the drag source publishes none.
    virtual std::vector<std::string> types() const = 0;
};

}  // namespace nolta
