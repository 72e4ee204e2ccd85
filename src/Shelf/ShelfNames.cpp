/*
 * Derives a tile's label from its URL, leaving the parsing to `localPath`.
 */
#include "Shelf/ShelfNames.h"

#include "Shelf/ShelfFile.h"

namespace nolta::ShelfNames {

std::string fileName(std::string_view url)
{
    const auto path = ShelfFile::localPath(url);
    if (!path) {
        return std::string(url);
    }
    std::string_view rest = *path;
    // Stops at one character, so "//" still ends as "/", while "/a/b/" becomes "/a/b".
    while (rest.size() > 1 && rest.back() == '/') {
        rest.remove_suffix(1);
    }
    if (rest == "/" || rest.empty()) {
        return "/";
    }
    return std::string(rest.substr(rest.rfind('/') + 1));
}

}  // namespace nolta::ShelfNames
