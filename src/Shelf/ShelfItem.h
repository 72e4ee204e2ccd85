#pragma once

#include "base/Uuid.h"

#include <functional>
#include <string>

namespace nolta {

// One shelf entry: a link to a file or folder, never a copy. `url` is the file URL exactly as the drop
// delivered it; two entries point at the same target only if their URL strings are identical.
struct ShelfItem {
    Uuid id;
    std::string url;

    bool operator==(const ShelfItem&) const = default;
};

}  // namespace nolta

template <>
struct std::hash<nolta::ShelfItem> {
    std::size_t operator()(const nolta::ShelfItem& item) const noexcept
    {
        const std::size_t id = std::hash<nolta::Uuid>{}(item.id);
        return id ^ (std::hash<std::string>{}(item.url) + 0x9e3779b97f4a7c15ULL + (id << 6) + (id >> 2));
    }
};
