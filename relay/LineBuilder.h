#pragma once

#include "NowPlayingInfo.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nolta {

// Cheap fingerprint of a cover: seeded with the length, then every stride-th byte (stride length/64 from
// 128 bytes up), so at most 127 bytes are read whatever the image size.
std::uint64_t artworkHash(std::span<const std::uint8_t> bytes);

// Turns now-playing states into the relay's JSON lines: compact, keys in ascending order, "/" escaped, the
// cover as standard base64 (RFC 4648, no line breaks) only when it or the track changed, and nothing when the
// line would repeat the previous one.
class LineBuilder {
public:
    // The line to write (without its newline) for this state, or none when there is nothing new to say or
    // the state cannot be written as JSON. The view stays valid until the next call. `info` none or without
    // a title gives the empty shape; `now` stands in for a missing timestamp.
    std::optional<std::string_view> build(const std::optional<NowPlayingInfo>& info, bool playing,
                                          std::int32_t pid, double now);

private:
    std::string lastLine_;  // empty until the first line
    bool hadArtwork_ = false;
    std::uint64_t lastArtworkHash_ = 0;
    std::string lastTrack_;  // album, artist and title of the last line; empty after the empty shape
};

}  // namespace nolta
