#include "LineBuilder.h"

#include "TextEscaping.h"

#include <charconv>
#include <cmath>

namespace nolta {

std::uint64_t artworkHash(std::span<const std::uint8_t> bytes)
{
    const std::size_t length = bytes.size();
    std::uint64_t hash = length;
    const std::size_t stride = length >= 128 ? length / 64 : 1;
    for (std::size_t i = 0; i < length; i += stride) {
        hash = hash * 31 + bytes[i];
    }
    return hash;
}

namespace {

std::size_t base64Length(std::size_t bytes)
{
    return (bytes + 2) / 3 * 4;
}

// A JSON string with the escapes the line format uses; malformed UTF-8 becomes U+FFFD so the line stays text.
void appendString(std::string& out, std::string_view s)
{
    appendJsonString(out, s, MalformedUtf8::replace);
}

// Shortest text that reads back as the same double; false for values JSON cannot carry.
bool appendNumber(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        return false;
    }
    char text[32];
    const auto result = std::to_chars(std::begin(text), std::end(text), value);
    out.append(text, result.ptr);
    return true;
}

// The cover as a JSON string: base64 with its "/" escaped like every other slash in a line.
void appendArtwork(std::string& out, std::span<const std::uint8_t> bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::uint8_t* b = bytes.data();
    const std::size_t whole = bytes.size() / 3 * 3;
    const std::size_t rest = bytes.size() - whole;
    // Each group of three bytes as its four symbols, the last group padded with zero bits.
    const auto group = [&](std::size_t i) {
        std::uint32_t v = std::uint32_t(b[i]) << 16;
        if (i + 1 < bytes.size()) {
            v |= std::uint32_t(b[i + 1]) << 8;
        }
        if (i + 2 < bytes.size()) {
            v |= b[i + 2];
        }
        return v;
    };
    // Counted first, so the line is written once at its final size: a cover is most of a line, and room
    // for the worst case (every symbol a slash) or a copy to shrink it would be several times the picture.
    std::size_t slashes = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t v = group(i);
        const int symbols = i < whole ? 4 : int(rest) + 1;
        for (int k = 0; k < symbols; ++k) {
            slashes += ((v >> (18 - 6 * k)) & 63) == 63;
        }
    }
    const std::size_t start = out.size();
    const std::size_t length = 2 + base64Length(bytes.size()) + slashes;
    out.reserve(start + length + 512);  // the keys after the cover fit without moving it
    out.resize(start + length);
    char* p = out.data() + start;
    const auto put = [&p](std::uint32_t symbol) {
        if (symbol == 63) {
            *p++ = '\\';
        }
        *p++ = alphabet[symbol];
    };
    *p++ = '"';
    for (std::size_t i = 0; i < whole; i += 3) {
        const std::uint32_t v = group(i);
        put(v >> 18);
        put((v >> 12) & 63);
        put((v >> 6) & 63);
        put(v & 63);
    }
    if (rest > 0) {
        const std::uint32_t v = group(whole);
        put(v >> 18);
        put((v >> 12) & 63);
        if (rest == 2) {
            put((v >> 6) & 63);
        } else {
            *p++ = '=';
        }
        *p++ = '=';
    }
    *p++ = '"';
}

void appendKey(std::string& out, std::string_view key)
{
    out += out.size() == 1 ? "\"" : ",\"";
    out += key;
    out += "\":";
}

}  // namespace

std::optional<std::string_view> LineBuilder::build(const std::optional<NowPlayingInfo>& info, bool playing,
                                                   std::int32_t pid, double now)
{
    std::string line;
    bool hasArtwork = false;
    std::uint64_t artworkHashValue = 0;
    std::string track;

    if (!info || !info->title || info->title->empty()) {
        line = "{\"empty\":true}";
    } else {
        const ArtworkBytes& artwork = info->artwork;
        const bool artworkPresent = artwork && !artwork->empty();
        const std::uint64_t hash = artworkPresent ? artworkHash(*artwork) : 0;
        // A new track gets its cover again even when it is the same picture (the next track of an album, a
        // player that corrects its title): Nolta takes a track without one for a track without a cover.
        track.append(info->album.value_or("")).append(1, '\0').append(info->artist.value_or(""));
        track.append(1, '\0').append(*info->title);
        const bool sendArtwork = artworkPresent && (!hadArtwork_ || hash != lastArtworkHash_ || track != lastTrack_);
        const bool clearArtwork = !artworkPresent && hadArtwork_;

        line += '{';
        // Keys in ascending byte order.
        appendKey(line, "album");
        appendString(line, info->album.value_or(""));
        appendKey(line, "artist");
        appendString(line, info->artist.value_or(""));
        if (sendArtwork) {
            appendKey(line, "artwork");
            appendArtwork(line, *artwork);
        } else if (clearArtwork) {
            appendKey(line, "artwork");
            line += "\"\"";
        }
        bool numbersOk = true;
        appendKey(line, "duration");
        numbersOk &= appendNumber(line, info->duration.value_or(0));
        appendKey(line, "elapsed");
        numbersOk &= appendNumber(line, info->elapsed.value_or(0));
        appendKey(line, "pid");
        line += std::to_string(pid);
        appendKey(line, "playing");
        line += playing ? '1' : '0';
        appendKey(line, "rate");
        numbersOk &= appendNumber(line, info->rate.value_or(0));
        appendKey(line, "timestamp");
        numbersOk &= appendNumber(line, info->timestamp.value_or(now));
        appendKey(line, "title");
        appendString(line, *info->title);
        line += '}';
        if (!numbersOk) {
            // Nothing is written, and the cover counts as not sent so the next line still carries it.
            return std::nullopt;
        }
        hasArtwork = artworkPresent;
        artworkHashValue = hash;
    }

    hadArtwork_ = hasArtwork;
    lastArtworkHash_ = artworkHashValue;
    lastTrack_ = std::move(track);
    if (line == lastLine_) {
        return std::nullopt;
    }
    if (line.capacity() > line.size() + line.size() / 8 + 4096) {
        line.shrink_to_fit();  // the cover's worst-case room would otherwise stay allocated with the last line
    }
    lastLine_ = std::move(line);
    return std::string_view(lastLine_);
}

}  // namespace nolta
