#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nolta {

using ArtworkBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// What the now-playing source knows at one moment. An absent field takes the line format's default; without a
// title nothing counts as playing.
struct NowPlayingInfo {
    std::optional<std::string> title;
    std::optional<std::string> artist;
    std::optional<std::string> album;
    std::optional<double> duration;   // seconds
    std::optional<double> elapsed;    // seconds, true at `timestamp`
    std::optional<double> rate;
    std::optional<double> timestamp;  // seconds since 1970-01-01 UTC
    ArtworkBytes artwork;             // raw image bytes; null or empty means no artwork
};

}  // namespace nolta
