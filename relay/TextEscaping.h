#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nolta {

// JSON strings as the relay's lines and the shelf's file write them, and hex digits as URLs and UUIDs carry
// them. A header of its own, so the core shares it without linking the relay.

// Length of the well-formed UTF-8 sequence at the start of `s` (overlong forms, surrogates and code points
// beyond U+10FFFF are not), or 0 when it is malformed or `s` is empty.
inline std::size_t utf8SequenceLength(std::string_view s)
{
    if (s.empty()) {
        return 0;
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t min = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (s.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        code = code << 6 | (byte(i) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < min || code > 0x10FFFF || surrogate ? 0 : length;
}

// What a JSON string does with bytes that are not UTF-8: a line that must stay text puts U+FFFD in their place;
// a file that must read back as it was written refuses them.
enum class MalformedUtf8 { replace, refuse };

// Appends `text` as a JSON string: quotes, backslashes, slashes and control characters escaped, UTF-8 as it is.
// False when it met malformed UTF-8 and `malformed` refuses it; `out` then holds what came before.
inline bool appendJsonString(std::string& out, std::string_view text, MalformedUtf8 malformed)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (const std::size_t n = utf8SequenceLength(text.substr(i)); n > 0) {
                out.append(text.substr(i, n));
                i += n;
                continue;
            } else if (malformed == MalformedUtf8::replace) {
                out += "\xEF\xBF\xBD";
            } else {
                return false;
            }
        }
        ++i;
    }
    out += '"';
    return true;
}

// The value of a hex digit of either case, or -1 for any other character.
inline int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace nolta
