/*
 * Converts bytes to base64 text and back, three bytes to four characters at a time through a
 * 24-bit group. Both directions treat the short last group apart from the full ones. The decoder
 * looks characters up in a table built at compile time and collects errors as it goes, judging
 * them once at the end.
 */
#include "base/Base64.h"

#include <array>

namespace nolta::Base64 {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Valid sextets are at most 63, so the high bit marks a bad character even after several values
// are ORed together.
constexpr std::uint8_t invalid = 0xFF;

constexpr std::array<std::uint8_t, 256> makeDecodeTable()
{
    std::array<std::uint8_t, 256> table{};
    table.fill(invalid);
    for (std::uint8_t i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = i;
    }
    return table;
}

constexpr auto decodeTable = makeDecodeTable();

inline std::uint8_t sextet(char c) { return decodeTable[static_cast<unsigned char>(c)]; }

}  // namespace

std::string encode(std::span<const std::uint8_t> bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += alphabet[(group >> 6) & 63];
        text += alphabet[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero bits: the single byte 0x4D gives sextets 19 and 16, hence
        // "TQ==".
        const std::uint32_t group = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += rest == 2 ? alphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> decode(std::string_view text)
{
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        // The length is a nonzero multiple of four here, so the second-last character exists.
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    }
    const std::size_t fullGroups = text.size() / 4 - (padding > 0 ? 1 : 0);

    std::vector<std::uint8_t> bytes;
    // Eight characters with one '=' give 8 / 4 * 3 - 1 = 5 bytes.
    bytes.resize(text.size() / 4 * 3 - padding);
    std::uint8_t* out = bytes.data();
    const char* in = text.data();
    std::uint8_t seen = 0;  // any invalid sextet sets the high bit
    for (std::size_t g = 0; g < fullGroups; ++g, in += 4, out += 3) {
        const std::uint8_t a = sextet(in[0]), b = sextet(in[1]), c = sextet(in[2]), d = sextet(in[3]);
        seen |= a | b | c | d;
        const std::uint32_t group = (a << 18) | (b << 12) | (c << 6) | d;
        out[0] = static_cast<std::uint8_t>(group >> 16);
        out[1] = static_cast<std::uint8_t>(group >> 8);
        out[2] = static_cast<std::uint8_t>(group);
    }
    if (padding > 0) {
        // Only a and b must be real characters here; with one '=' c must be as well. An '='
        // anywhere else looks up as invalid, so "====" fails.
        const std::uint8_t a = sextet(in[0]), b = sextet(in[1]);
        const std::uint8_t c = padding == 1 ? sextet(in[2]) : 0;
        seen |= a | b | c;
        const std::uint32_t group = (a << 18) | (b << 12) | (c << 6);
        out[0] = static_cast<std::uint8_t>(group >> 16);
        if (padding == 1) {
            out[1] = static_cast<std::uint8_t>(group >> 8);
        }
    }
    // Bytes already written from bad characters are discarded with the vector.
    if (seen & 0x80) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace nolta::Base64
