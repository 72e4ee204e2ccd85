/*
 * Makes 16-byte identifiers from random words and converts them to and from hexadecimal text.
 * Random bytes are filled in first, then the version and variant bits are set over them. Parsing
 * checks the length before it reads digits, and it accepts what string() writes.
 */
#include "base/Uuid.h"

#include "TextEscaping.h"

#include <random>

namespace nolta {

namespace {

constexpr std::array<std::size_t, 4> hyphens{8, 13, 18, 23};

}  // namespace

Uuid Uuid::random()
{
    // One generator per thread, seeded from the system's entropy source.
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    Uuid id;
    for (std::size_t i = 0; i < id.bytes.size(); i += 8) {
        const std::uint64_t word = generator();
        for (std::size_t b = 0; b < 8; ++b) {
            id.bytes[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
        }
    }
    // Byte 6 keeps its low four bits and byte 8 its low six: 0xFF becomes 0x4F and 0xBF.
    id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0F) | 0x40);
    id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80);
    return id;
}

std::optional<Uuid> Uuid::parse(std::string_view text)
{
    if (text.size() != 36) {
        return std::nullopt;
    }
    Uuid id;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (byte == 4 || byte == 6 || byte == 8 || byte == 10) {
            if (text[i] != '-') {
                return std::nullopt;
            }
            ++i;
        }
        // The 36 characters less four hyphens leave 32 digits for 16 bytes, so i + 1 stays inside
        // the text.
        const int high = hexDigitValue(text[i]);
        const int low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        id.bytes[byte++] = static_cast<std::uint8_t>(high << 4 | low);
        i += 2;
    }
    return id;
}

std::string Uuid::string() const
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The length counts hyphens already written: 8 after four bytes, then 8 + 1 + 4 = 13 after
        // six.
        if (text.size() == hyphens[0] || text.size() == hyphens[1] || text.size() == hyphens[2]
            || text.size() == hyphens[3]) {
            text.push_back('-');
        }
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

}  // namespace nolta
