/*
 * Checks the helpers that measure UTF-8 sequences, write JSON strings and read hex digits, mostly
 * with tables of input and expected result. The string writer is run twice per case, once
 * replacing malformed UTF-8 and once refusing it, since the two modes agree on well-formed text
 * and part ways on the rest.
 */
#include "TextEscaping.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

using namespace nolta;

namespace {

struct Utf8Case {
    std::string_view bytes;
    std::size_t length;
    const char* what;
};

TEST(Utf8SequenceLength, TakesWellFormedSequencesOnly)
{
    // Many cases sit in pairs on either side of a limit: e0 80 af is overlong while e0 a0 80 is
    // the first valid three-byte form, and f4 8f is accepted where f4 90 is not. A result of 0
    // stands for both empty and malformed input, so a caller has to tell them apart itself.
    const Utf8Case cases[] = {
        {"", 0, "nothing"},
        {"a", 1, "ASCII"},
        {std::string_view("\0", 1), 1, "NUL is ASCII"},
        {"\xc3\xa9", 2, "two bytes"},
        {"\xc3\xa9x", 2, "two bytes, then more"},
        {"\xc3", 0, "two bytes cut short"},
        {"\xc3\x28", 0, "no continuation byte"},
        {"\xc0\xaf", 0, "overlong in two"},
        {"\xc1\xbf", 0, "overlong in two, the largest"},
        {"\xe2\x82\xac", 3, "three bytes"},
        {"\xe2\x82", 0, "three bytes cut short"},
        {"\xe0\x80\xaf", 0, "overlong in three"},
        {"\xe0\xa0\x80", 3, "U+0800"},
        {"\xed\x9f\xbf", 3, "U+D7FF"},
        {"\xed\xa0\x80", 0, "a surrogate"},
        {"\xed\xbf\xbf", 0, "the last surrogate"},
        {"\xee\x80\x80", 3, "U+E000"},
        {"\xf0\x9f\x8e\xb5", 4, "four bytes"},
        {"\xf0\x9f\x8e", 0, "four bytes cut short"},
        {"\xf0\x8f\xbf\xbf", 0, "overlong in four"},
        {"\xf4\x8f\xbf\xbf", 4, "U+10FFFF"},
        {"\xf4\x90\x80\x80", 0, "beyond U+10FFFF"},
        {"\xf5\x80\x80\x80", 0, "a lead byte that never leads"},
        {"\x80", 0, "a continuation byte alone"},
        {"\xff", 0, "0xFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8SequenceLength(c.bytes), c.length) << c.what;
    }
}

struct EscapeCase {
    std::string_view text;
    std::string_view replaced;               // as a line writes it
    std::optional<std::string_view> kept;    // as the shelf's file writes it; none: refused
};

TEST(AppendJsonString, EscapesWhatJsonAndTheLinesAskAndNothingElse)
{
    const EscapeCase cases[] = {
        {"", R"("")", R"("")"},
        {"plain", R"("plain")", R"("plain")"},
        {"a\"b\\c/d", R"("a\"b\\c\/d")", R"("a\"b\\c\/d")"},
        {"file:///tmp/x", R"("file:\/\/\/tmp\/x")", R"("file:\/\/\/tmp\/x")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")", R"("\b\f\n\r\t")"},
        {"\x01\x1f", R"("\u0001\u001f")", R"("\u0001\u001f")"},
        {std::string_view("a\0b", 3), R"("a\u0000b")", R"("a\u0000b")"},
        {"\x7f", "\"\x7f\"", "\"\x7f\""},
        {"Zo\xc3\xab \xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x8e\xb5", "\"Zo\xc3\xab \xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x8e\xb5\"",
         "\"Zo\xc3\xab \xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x8e\xb5\""},
        {"bad \xc3\x28", "\"bad \xef\xbf\xbd(\"", std::nullopt},
        {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"", std::nullopt},
        {"end \xe2\x82", "\"end \xef\xbf\xbd\xef\xbf\xbd\"", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string what(c.text);
        // The text already there shows that the function appends and keeps what it was given.
        std::string line = "x:";
        EXPECT_TRUE(appendJsonString(line, c.text, MalformedUtf8::replace)) << what;
        EXPECT_EQ(line, "x:" + std::string(c.replaced)) << what;
        std::string file = "x:";
        EXPECT_EQ(appendJsonString(file, c.text, MalformedUtf8::refuse), c.kept.has_value()) << what;
        if (c.kept) {
            EXPECT_EQ(file, "x:" + std::string(*c.kept)) << what;
        }
    }
}

// After a refusal the opening quote and the good bytes remain without a closing quote, so a caller
// has to discard or cut back its output.
TEST(AppendJsonString, ARefusalLeavesWhatCameBeforeTheMalformedBytes)
{
    std::string out = "[";
    // The literal is split because the hex escape would otherwise take in the "cd" that follows.
    EXPECT_FALSE(appendJsonString(out, "ab\xff" "cd", MalformedUtf8::refuse));
    EXPECT_EQ(out, "[\"ab");
}

TEST(HexDigitValue, ReadsEitherCaseAndNothingElse)
{
    const std::string_view digits = "0123456789abcdef";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        EXPECT_EQ(hexDigitValue(digits[i]), static_cast<int>(i)) << digits[i];
        // std::toupper needs a value in unsigned char's range; the digits 0 to 9 come back
        // unchanged.
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(digits[i])));
        EXPECT_EQ(hexDigitValue(upper), static_cast<int>(i)) << upper;
    }
    // Most of these are direct neighbours of the accepted ranges: / and : around the digits, @ and
    // G around A to F, ` and g around a to f.
    for (const char c : std::string_view("gG/:@`[ -x\xff")) {
        EXPECT_EQ(hexDigitValue(c), -1) << static_cast<int>(static_cast<unsigned char>(c));
    }
    // Tested apart, since a string_view made from a literal ends at the first NUL.
    EXPECT_EQ(hexDigitValue('\0'), -1);
}

}  // namespace
