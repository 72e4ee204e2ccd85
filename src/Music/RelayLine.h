#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nolta {

// One line of the relay's output, read by the field rules: a text counts only if it is a JSON string, a
// number only if it is a JSON number (true and false count as 1 and 0), a flag is set only by true or the
// number 1. A field of the wrong type is absent; of a repeated key the last one counts.
struct RelayLine {
    bool empty = false;  // nothing plays
    std::optional<std::string> title;
    std::optional<std::string> artist;
    std::optional<std::string> album;
    std::optional<double> duration;   // seconds
    std::optional<double> elapsed;    // seconds, the position at `timestamp`
    std::optional<double> rate;       // 1 = normal speed
    std::optional<double> timestamp;  // seconds since 1970-01-01 UTC
    bool playing = false;
    // The process id, fraction dropped; a number no 32-bit process id can have is absent.
    std::optional<std::int32_t> pid;
    // The cover's bytes, only when "artwork" is a non-empty string of strict base64.
    std::optional<std::vector<std::uint8_t>> artwork;

    bool operator==(const RelayLine&) const = default;
};

// Bytes past a line's end the reader may look at (it reads ahead in blocks, never using what it sees there).
inline constexpr std::size_t relayLinePadding = 64;

// Containers nested deeper than this make a line unreadable; the relay writes none inside its object.
inline constexpr std::size_t relayLineMaxDepth = 512;

// Reads one line: a JSON object (RFC 8259, valid UTF-8, a leading UTF-8 byte-order mark allowed). None for
// anything else: a parse error, an empty line, an array or a bare value. `readable` is how many bytes from
// `line.data()` may be read; with at least `line.size() + relayLinePadding` the line is read where it
// lies, otherwise it is copied once.
std::optional<RelayLine> parseRelayLine(std::string_view line, std::size_t readable = 0);

}  // namespace nolta
