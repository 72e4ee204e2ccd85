/*
 * Checks encoding against known pairs, both directions against each other, and decoding against
 * malformed text. Decoding gives bytes or no value, so a failure differs from an empty result.
 */
#include "base/Base64.h"

#include <gtest/gtest.h>

#include <random>

using namespace nolta;

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, KnownVectorsRoundTrip)
{
    // RFC 4648 section 10.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64::encode(bytesOf(plain)), encoded);
        // The empty text has to give an empty list of bytes here, not the missing value that
        // stands for an error.
        EXPECT_EQ(Base64::decode(encoded), bytesOf(plain)) << encoded;
    }
}

TEST(Base64, EveryByteValueAndLengthRoundTrips)
{
    std::mt19937 random(7);
    // Lengths 0 to 69 cover all three remainders by 3, and with them no padding, two signs and
    // one.
    for (std::size_t length = 0; length < 70; ++length) {
        std::vector<std::uint8_t> bytes(length);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        EXPECT_EQ(Base64::decode(Base64::encode(bytes)), bytes) << length;
    }
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    // The bytes run in order, so 249 opens a group and its upper six bits, 62, give '+'. 255 is
    // left over alone and gives "/w==".
    const std::string text = Base64::encode(all);
    EXPECT_NE(text.find('+'), std::string::npos);
    EXPECT_NE(text.find('/'), std::string::npos);
    EXPECT_EQ(Base64::decode(text), all);
}

TEST(Base64, StrictDecodingRejectsAnythingOutsideTheAlphabet)
{
    for (const char* text : {
             "Zm9v YmFy",   // space
             "Zm9v\nYmFy",  // line break
             "Zm9vYmFy\n",  // trailing line break
             " Zm9vYmFy",   // leading space
             "Zm9vYmF",     // not a multiple of four
             "Zm9",         // unpadded
             "Zg=",         // short padding
             "Z===",        // too much padding
             "====",        //
             "Zg==Zm8=",    // padding in the middle
             "Zm=v",        // padding inside a group
             "Zm9-",        // URL-safe alphabet
             "Zm9_",        //
             "Zm9\x80",     // a non-ASCII byte
             "Zm9\0"}) {    // NUL
        EXPECT_FALSE(Base64::decode(text).has_value()) << '"' << text << '"';
    }
    // As a plain C string this text ends before the NUL and fails for having three characters.
    // With its length given, the NUL is the fourth character and must itself be refused.
    EXPECT_FALSE(Base64::decode(std::string_view("Zm9\0", 4)).has_value());
}

}  // namespace
