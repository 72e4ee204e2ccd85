#pragma once

#include <string>
#include <vector>

namespace nolta {

// The system's drag pasteboard: a change count that grows with each new drag, and the types it holds.
class DragPasteboard {
public:
    virtual ~DragPasteboard() = default;
    static constexpr const char* fileURLType = "text/uri-list";

    virtual long changeCount() const = 0;
    // Empty when the drag source publishes none.
    virtual std::vector<std::string> types() const = 0;
};

}  // namespace nolta
