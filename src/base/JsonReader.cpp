/*
 * Parses one JSON text into a value by recursive descent and gives nothing at the first error.
 * Parser moves p_ towards end_: each parse function starts on the first byte of its construct and,
 * when it succeeds, leaves p_ just behind it. After a failure neither p_ nor the partly filled
 * output means anything, since false is passed straight up to document(). Strings are checked to
 * be valid UTF-8 as they are copied, and numbers become signed, unsigned or floating-point values
 * depending on their form and size.
 */
#include "base/JsonReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace nolta::JsonReader {

namespace {

using Json = nlohmann::json;

// Bytes a string can hold literally and that need no further look: printable ASCII except '"' and '\'.
constexpr std::array<bool, 256> makePlainTable()
{
    std::array<bool, 256> table{};
    // 0x7F is plain too: JSON demands escapes only for control characters below 0x20.
    for (int c = 0x20; c < 0x80; ++c) {
        table[c] = c != '"' && c != '\\';
    }
    return table;
}
constexpr auto plain = makePlainTable();

// Keeps pointers into the text, which must outlive the parser.
class Parser {
public:
    explicit Parser(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    // Accepts exactly one value with whitespace around it; anything left over, as in "1 2", fails
    // the whole text.
    std::optional<Json> document()
    {
        Json value;
        skipWhitespace();
        if (!parseValue(value, 0)) {
            return std::nullopt;
        }
        skipWhitespace();
        if (p_ != end_) {
            return std::nullopt;
        }
        return value;
    }

private:
    void skipWhitespace()
    {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) {
            ++p_;
        }
    }

    // Compares the length first so the view stays inside the text. What follows the word is left
    // to the caller: "truex" fails on the leftover x.
    bool literal(std::string_view word)
    {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) {
            return false;
        }
        p_ += word.size();
        return true;
    }

    // depth is the number of arrays and objects around this value, 0 for the outermost.
    bool parseValue(Json& out, int depth)
    {
        if (p_ == end_) {
            return false;
        }
        switch (*p_) {
        case '{':
            return parseObject(out, depth + 1);
        case '[':
            return parseArray(out, depth + 1);
        case '"': {
            std::string text;
            if (!parseString(text)) {
                return false;
            }
            out = std::move(text);
            return true;
        }
        case 't':
            // Set before the word is checked; on a mismatch the false return discards it.
            out = true;
            return literal("true");
        case 'f':
            out = false;
            return literal("false");
        case 'n':
            out = nullptr;
            return literal("null");
        default:
            return parseNumber(out);
        }
    }

    bool parseObject(Json& out, int depth)
    {
        // Checked before going any deeper, so the recursion, and with it the stack, is bounded by
        // maxDepth whatever the input.
        if (depth > maxDepth) {
            return false;
        }
        ++p_;  // '{'
        out = Json::object();
        skipWhitespace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        for (;;) {
            std::string key;
            // parseString steps over the first byte unseen, so the quote must be confirmed here.
            // This also refuses a comma before the closing brace, as in {"a":1,}.
            if (p_ == end_ || *p_ != '"' || !parseString(key)) {
                return false;
            }
            skipWhitespace();
            if (p_ == end_ || *p_ != ':') {
                return false;
            }
            ++p_;
            skipWhitespace();
            Json value;
            if (!parseValue(value, depth)) {
                return false;
            }
            out[std::move(key)] = std::move(value);  // a repeated key: the last one wins
            skipWhitespace();
            if (p_ == end_) {
                return false;
            }
            if (*p_ == '}') {
                ++p_;
                return true;
            }
            if (*p_ != ',') {
                return false;
            }
            ++p_;
            skipWhitespace();
        }
    }

    bool parseArray(Json& out, int depth)
    {
        if (depth > maxDepth) {
            return false;
        }
        ++p_;  // '['
        out = Json::array();
        skipWhitespace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        for (;;) {
            Json value;
            // After a comma a value must follow: in [1,] the bracket reaches parseNumber, which
            // refuses it.
            if (!parseValue(value, depth)) {
                return false;
            }
            out.push_back(std::move(value));
            skipWhitespace();
            if (p_ == end_) {
                return false;
            }
            if (*p_ == ']') {
                ++p_;
                return true;
            }
            if (*p_ != ',') {
                return false;
            }
            ++p_;
            skipWhitespace();
        }
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Takes exactly four hex digits, and moves p_ only when all four are good.
    bool hex4(std::uint32_t& value)
    {
        if (end_ - p_ < 4) {
            return false;
        }
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(p_[i]);
            if (digit < 0) {
                return false;
            }
            // "00e9" builds up as 0, 0, 14, then 14 * 16 + 9 = 233.
            value = (value << 4) | static_cast<std::uint32_t>(digit);
        }
        p_ += 4;
        return true;
    }

    // Writes one code point as one to four bytes; U+00E9 becomes C3 A9. Surrogates and values
    // above U+10FFFF must not get here, and escape() sees to that.
    static void appendUtf8(std::string& out, std::uint32_t cp)
    {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Starts just behind the backslash and appends the character it stands for.
    bool escape(std::string& out)
    {
        if (p_ == end_) {
            return false;
        }
        const char c = *p_++;
        switch (c) {
        case '"': out += '"'; return true;
        case '\\': out += '\\'; return true;
        case '/': out += '/'; return true;
        case 'b': out += '\b'; return true;
        case 'f': out += '\f'; return true;
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case 'u': break;
        default: return false;
        }
        std::uint32_t cp = 0;
        if (!hex4(cp)) {
            return false;
        }
        if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;  // a low surrogate without its high half
        }
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t low = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
                return false;
            }
            p_ += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The
            // largest pair gives U+10FFFF.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, cp);
        return true;
    }

    // One multi-byte UTF-8 sequence (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF).
    bool utf8Sequence(std::string& out)
    {
        // Unchecked access: the caller guarantees byte 0, and the others are read only after the
        // length test below.
        const auto byte = [this](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
        const unsigned char lead = byte(0);
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;  // range of the second byte
        // C0 and C1 are left out because they could only respell ASCII; a stray continuation byte
        // ends in the last branch.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // E0 9F BF would be a second spelling of U+07FF, and ED A0 80 would be the surrogate
            // U+D800.
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            // Likewise F0 8F BF BF would respell U+FFFF, and F4 90 80 80 would be U+110000.
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (end_ - p_ < length || byte(1) < low || byte(1) > high) {
            return false;
        }
        for (int i = 2; i < length; ++i) {
            if ((byte(i) & 0xC0) != 0x80) {
                return false;
            }
        }
        out.append(p_, static_cast<std::size_t>(length));
        p_ += length;
        return true;
    }

    // Copies whole runs of plain bytes at once and stops only for a quote, an escape, a control
    // character or a multi-byte sequence. It appends, so callers pass an empty string.
    bool parseString(std::string& out)
    {
        ++p_;  // opening '"'
        for (;;) {
            const char* run = p_;
            while (p_ != end_ && plain[static_cast<unsigned char>(*p_)]) {
                ++p_;
            }
            out.append(run, static_cast<std::size_t>(p_ - run));
            if (p_ == end_) {
                return false;
            }
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c == '\\') {
                ++p_;
                if (!escape(out)) {
                    return false;
                }
            } else if (c < 0x20) {
                return false;  // control characters must be escaped
            } else if (!utf8Sequence(out)) {
                return false;
            }
        }
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Walks the JSON grammar by hand before converting, because from_chars alone would also take
    // forms such as "01" or "1.". Any character that starts no other value lands here too and
    // fails the first digit test.
    bool parseNumber(Json& out)
    {
        const char* start = p_;
        bool integral = true;
        if (p_ != end_ && *p_ == '-') {
            ++p_;
        }
        if (p_ == end_ || !isDigit(*p_)) {
            return false;
        }
        // Nothing but a fraction or exponent may follow a leading zero: in "01" the 1 stays unread
        // and the caller refuses it.
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ != end_ && isDigit(*p_)) ++p_;
        }
        if (p_ != end_ && *p_ == '.') {
            integral = false;
            ++p_;
            if (p_ == end_ || !isDigit(*p_)) {
                return false;
            }
            while (p_ != end_ && isDigit(*p_)) ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            // An exponent makes the value a double even when it is whole: 1e2 is stored as 100.0.
            integral = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !isDigit(*p_)) {
                return false;
            }
            while (p_ != end_ && isDigit(*p_)) ++p_;
        }

        // Integers keep every digit while they fit 64 bits: 9223372036854775807 is stored signed
        // and 9223372036854775808 unsigned. 18446744073709551616 fits neither and falls through to
        // the double below.
        if (integral) {
            if (*start == '-') {
                std::int64_t value = 0;
                if (std::from_chars(start, p_, value).ec == std::errc()) {
                    out = value;
                    return true;
                }
            } else {
                std::uint64_t value = 0;
                if (std::from_chars(start, p_, value).ec == std::errc()) {
                    if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                        out = static_cast<std::int64_t>(value);
                    } else {
                        out = value;
                    }
                    return true;
                }
            }
        }
        double value = 0;
        const auto result = std::from_chars(start, p_, value);
        if (result.ec == std::errc()) {
            out = value;
            return true;
        }
        // from_chars reports the same error for too large and too small, so isHuge() tells them
        // apart: 1e400 is refused, 1e-400 becomes zero with its sign kept.
        if (result.ec != std::errc::result_out_of_range || isHuge(start)) {
            return false;
        }
        out = *start == '-' ? -0.0 : 0.0;  // below the smallest double: any reader rounds it to zero
        return true;
    }

    // For a number outside a double's range: whether it is too large (rather than too small). Its decimal
    // magnitude is where the first significant digit sits plus the exponent.
    bool isHuge(const char* start) const
    {
        const char* q = *start == '-' ? start + 1 : start;
        const char* integer = q;
        while (q != p_ && isDigit(*q)) ++q;
        long long magnitude = 0;
        // The magnitude is the power of ten of the first significant digit: 2 for "123", and -3
        // for "0.00123", which is -1 less the two zeros after the point.
        if (!(q - integer == 1 && *integer == '0')) {
            magnitude = (q - integer) - 1;
        } else if (q != p_ && *q == '.') {
            magnitude = -1;
            for (++q; q != p_ && *q == '0'; ++q) --magnitude;
        }
        while (q != p_ && *q != 'e' && *q != 'E') ++q;
        long long exponent = 0;
        if (q != p_) {
            ++q;
            // parseNumber has already found a digit in the exponent, so reading *q here stays
            // inside the number.
            const bool negative = *q == '-';
            if (*q == '+' || *q == '-') ++q;
            for (; q != p_; ++q) {
                // The cap keeps an exponent of any length from overflowing.
                exponent = std::min(exponent * 10 + (*q - '0'), 1'000'000'000'000LL);
            }
            if (negative) exponent = -exponent;
        }
        // The sign is enough, because a double's limits lie hundreds of powers of ten from zero:
        // "0.001e400" gives -3 + 400 = 397, too large.
        return magnitude + exponent > 0;
    }

    const char* p_;
    const char* end_;
};

}  // namespace

std::optional<nlohmann::json> parse(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);  // a UTF-8 byte-order mark says nothing about the value
    }
    // The value holds its own copies of all strings, so the text may go once this returns.
    return Parser(text).document();
}

}  // namespace nolta::JsonReader
