#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace nolta {

// A 128-bit universally unique identifier.
struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    // A fresh random identifier (version 4, RFC 4122 variant). Callable from any thread.
    static Uuid random();
    // The 36-character form 8-4-4-4-12 of hexadecimal digits in either case; none for anything else.
    static std::optional<Uuid> parse(std::string_view text);
    // The canonical text: upper-case digits, 8-4-4-4-12.
    std::string string() const;

    auto operator<=>(const Uuid&) const = default;
};

}  // namespace nolta

template <>
struct std::hash<nolta::Uuid> {
    std::size_t operator()(const nolta::Uuid& id) const noexcept
    {
        return std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(id.bytes.data()), id.bytes.size()));
    }
};
