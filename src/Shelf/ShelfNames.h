#pragma once

#include <string>
#include <string_view>

namespace nolta::ShelfNames {

// What a tile calls its entry: the last component of the URL's path, percent-escapes decoded (a folder's
// trailing slash ignored, "/" for the root). A URL that is not a local file URL is shown as it stands.
std::string fileName(std::string_view url);

}  // namespace nolta::ShelfNames
