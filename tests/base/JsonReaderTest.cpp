/*
 * Feeds a table of fixed texts and 20,000 randomly edited messages to both the project's JSON
 * reader and nlohmann's parser, and demands the same verdict and the same dumped value from the
 * two. The remaining tests state their expectations outright, for numbers beyond a double's range,
 * nesting around the reader's depth limit and a very long string.
 */
#include "base/JsonReader.h"

#include <gtest/gtest.h>

#include <random>

using namespace nolta;
using nlohmann::json;

namespace {

// The last argument switches exceptions off, so a syntax error comes back as a discarded value. As
// nullopt it can be compared directly with the reader's own result.
std::optional<json> standardReader(std::string_view text)
{
    auto value = json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

// Texts on which the reader must agree with nlohmann's, both in accepting and in the value read.
const char* const sameAsStandardReader[] = {
    // accepted
    R"({})", R"([])", R"( {"a" : 1 } )", "\t\r\n{\"a\":1}\n", R"({"a":{"b":[1,2,{"c":null}]}})",
    R"("text")", R"(42)", R"(-0)", R"(true)", R"(false)", R"(null)",
    R"({"i":9223372036854775807,"j":-9223372036854775808,"u":18446744073709551615})",
    R"({"big":18446744073709551616,"neg":-9223372036854775809})",
    R"({"f":1.5,"e":1e3,"E":-2.5E-3,"z":0.0,"p":1e+2,"tiny":5e-324,"max":1.7976931348623157e308})",
    R"([1e-400,-1e-400,0e999,-0.0])",
    R"({"esc":"\"\\\/\b\f\n\r\t","u":"\u00e9\u20ac\ud83c\udfb5","nul":"\u0000"})",
    "{\"raw\":\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5\xef\xbf\xbf\"}", R"({"a":1,"a":2})",
    R"({"artwork":"iVBORw0KGgo\/AAAA+\/\/8="})",
    // refused
    "", " ", "{", "}", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{a:1}", "{'a':1}", "[01]", "[1.]", "[.5]", "[1e]",
    "[+1]", "[-]", "[0x10]", "[NaN]", "[Infinity]", "[1e400]", "[-1e400]", "[tru]", "[nul]", "{\"a\":1}x",
    "{\"a\":1}{}", "[\"\\x\"]", "[\"\\u12\"]", "[\"\\u12G4\"]", "[\"\\ud800\"]", "[\"\\udc00\"]",
    "[\"\\ud800\\u0041\"]", "[\"a\tb\"]", "[\"a\nb\"]", "[\"\x01\"]", "[\"\xff\"]", "[\"\xc3\"]",
    "[\"\xc0\xaf\"]", "[\"\xe0\x80\xaf\"]", "[\"\xed\xa0\x80\"]", "[\"\xf4\x90\x80\x80\"]", "[\"\xf8\x88\x80\x80\x80\"]",
    "[\"\x80\"]", "[\"abc", "/* c */ {}", "{} // c", "\xef\xbb\xbf{}",
};

TEST(JsonReader, AgreesWithTheStandardReader)
{
    for (const char* text : sameAsStandardReader) {
        const auto expected = standardReader(text);
        const auto actual = JsonReader::parse(text);
        ASSERT_EQ(actual.has_value(), expected.has_value()) << text;
        if (expected) {
            // nlohmann's equality converts between number types, so 1 equals 1.0 here; only the
            // dumps, 1 and 1.0, tell them apart.
            EXPECT_EQ(*actual, *expected) << text;
            EXPECT_EQ(actual->dump(), expected->dump()) << text;  // same number types too
        }
    }
}

TEST(JsonReader, AgreesOnRandomMutationsOfARelayLine)
{
    const std::string line =
        R"({"album":"Al\/bum","artist":"K\u00fcnstler","artwork":"iVBORw0KGgo=","duration":215.5,)"
        R"("elapsed":12,"pid":4242,"playing":1,"rate":1.0,"timestamp":1766360000.125,"title":"T\u00edtulo \ud83c\udfb5"})";
    // Besides JSON's own characters this holds a lone continuation byte, both halves of é, a byte
    // UTF-8 never uses and a control character, so edits also damage strings from the inside.
    const std::string alphabet = "{}[]\":,\\/ -+.0123456789eEtrufalsn\x80\xc3\xa9\xff\x01\n";
    // The C++ standard fixes this generator's sequence, so the seed gives the same texts on every
    // run and a failure can be repeated.
    std::mt19937 random(2024);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = line;
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e) {
            // At most three characters are erased from a much longer line, so the size is never
            // zero and the remainder is defined.
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
            case 0: text.erase(at, 1); break;
            case 1: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
            default: text[at] = alphabet[random() % alphabet.size()]; break;
            }
        }
        const auto expected = standardReader(text);
        const auto actual = JsonReader::parse(text);
        ASSERT_EQ(actual.has_value(), expected.has_value()) << text;
        if (expected) {
            ++accepted;
            ASSERT_EQ(actual->dump(), expected->dump()) << text;
        }
    }
    EXPECT_GT(accepted, 1000);  // the mutations cover the accepting paths, not only the refusals
}

TEST(JsonReader, NumbersBeyondADoubleAreRefusedOrRoundedToZero)
{
    EXPECT_FALSE(JsonReader::parse("[1" + std::string(400, '0') + "]").has_value());
    EXPECT_FALSE(JsonReader::parse("[1.5e309]").has_value());
    EXPECT_FALSE(JsonReader::parse("[0.0000001e316]").has_value());  // 1e309
    EXPECT_EQ(JsonReader::parse("[1e-400]")->at(0).get<double>(), 0.0);
    // The exponent has 21 digits, more than a 64-bit integer holds, and must still count as hugely
    // negative. A result of -0.0 would pass too, since it equals 0.0.
    EXPECT_EQ(JsonReader::parse("[-25e-999999999999999999999]")->at(0).get<double>(), 0.0);
    EXPECT_EQ(JsonReader::parse("[0." + std::string(400, '0') + "1]")->at(0).get<double>(), 0.0);
    // 300 zeros and then a 1 make 1e-301, which the exponent brings back to 0.1: leading zeros
    // alone must not round a number to zero.
    EXPECT_DOUBLE_EQ(JsonReader::parse("[0." + std::string(300, '0') + "1e300]")->at(0).get<double>(), 1e-1);
}

TEST(JsonReader, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(JsonReader::parse(nested(JsonReader::maxDepth)).has_value());
    EXPECT_FALSE(JsonReader::parse(nested(JsonReader::maxDepth + 1)).has_value());
    // Unclosed brackets are refused in any case; what counts is that the reader returns at all.
    // The loop below repeats this through object values.
    EXPECT_FALSE(JsonReader::parse(std::string(10'000'000, '[')).has_value());
    std::string objects;
    for (int i = 0; i < 100'000; ++i) objects += "{\"a\":";
    EXPECT_FALSE(JsonReader::parse(objects).has_value());
}

TEST(JsonReader, LongStringsAndEscapesAcrossTheirWholeLength)
{
    std::string expected;
    std::string text = "\"";
    for (int i = 0; i < 100'000; ++i) {
        text += "ab\\/\xc3\xa9";
        expected += "ab/\xc3\xa9";
    }
    text += "\"";
    const auto value = JsonReader::parse(text);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->get<std::string>(), expected);
    // Each round added six bytes, so the text has 600,002 and the control byte goes in at 599,902,
    // between a backslash and its slash. An error this late must still refuse the whole text.
    text.insert(text.size() - 100, "\x01");
    EXPECT_FALSE(JsonReader::parse(text).has_value());
}

}  // namespace
