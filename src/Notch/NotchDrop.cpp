/*
 * Picks the file URLs out of a drop by their scheme alone, without looking at the path or whether
 * the file exists.
 */
#include "Notch/NotchDrop.h"

#include <algorithm>
#include <cctype>

namespace nolta {

namespace {

bool isFileURL(const std::string& url)
{
    static constexpr std::string_view scheme = "file:";
    // A URL scheme is case-insensitive.
    return url.size() > scheme.size() &&
           std::equal(scheme.begin(), scheme.end(), url.begin(), [](char expected, char actual) {
               // The cast is needed because std::tolower is undefined for negative values, which a
               // plain char may hold.
               return expected == std::tolower(static_cast<unsigned char>(actual));
           });
}

}  // namespace

std::vector<std::string> NotchDrop::fileURLs(const std::vector<std::string>& droppedURLs)
{
    std::vector<std::string> files;
    std::copy_if(droppedURLs.begin(), droppedURLs.end(), std::back_inserter(files), isFileURL);
    return files;
}

}  // namespace nolta
