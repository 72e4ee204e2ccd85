/*
 * Checks the relay line reader against a second reading built on nlohmann-json, then against fixed
 * expectations. A text goes to standardReading for the expected result and through readBothWays
 * for the actual one, and the two must agree on acceptance as well as on the fields. Tables of
 * values and whole lines feed that comparison first, followed by seeded random edits of realistic
 * lines. The remaining tests spell out their expected results for field types, extreme numbers,
 * deep nesting and very long strings.
 */
#include "Music/RelayLine.h"

#include "base/Base64.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <random>

using namespace nolta;
using nlohmann::json;

namespace {

// The same rules, read from nlohmann-json's value of the text: what the line reader must agree with.
std::optional<RelayLine> standardReading(std::string_view text)
{
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // instead of a throw.
    const json value = json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        return std::nullopt;
    }
    // Points into value, which has to outlive it; null means the key is absent. For a repeated key
    // nlohmann-json keeps the last value.
    const auto field = [&](const char* key) -> const json* {
        const auto it = value.find(key);
        return it == value.end() ? nullptr : &*it;
    };
    // Nothing is converted: a number under a text key reads as absent, while "" is still a value.
    const auto text_ = [&](const char* key) -> std::optional<std::string> {
        const json* v = field(key);
        return v && v->is_string() ? std::optional(v->get<std::string>()) : std::nullopt;
    };
    // Booleans count as 1 and 0, but a quoted number such as "1" is no number.
    const auto number = [&](const char* key) -> std::optional<double> {
        const json* v = field(key);
        if (v && v->is_boolean()) return v->get<bool>() ? 1.0 : 0.0;
        if (v && v->is_number()) return v->get<double>();
        return std::nullopt;
    };
    // On for true and for a number equal to 1, so 1.0 and 1e0 count but 2 and "1" do not.
    const auto flag = [&](const char* key) {
        const json* v = field(key);
        return v && ((v->is_boolean() && v->get<bool>()) || (v->is_number() && v->get<double>() == 1.0));
    };
    RelayLine line;
    line.empty = flag("empty");
    line.title = text_("title");
    line.artist = text_("artist");
    line.album = text_("album");
    line.duration = number("duration");
    line.elapsed = number("elapsed");
    line.rate = number("rate");
    line.timestamp = number("timestamp");
    line.playing = flag("playing");
    // Fractions are cut before the range check: 4242.9 gives 4242, while 2147483648 leaves no pid.
    // The check has to precede the cast, since converting a double that does not fit an int32 is
    // undefined.
    if (const auto pid = number("pid"); pid && std::trunc(*pid) >= INT32_MIN && std::trunc(*pid) <= INT32_MAX) {
        line.pid = static_cast<std::int32_t>(std::trunc(*pid));
    }
    // An empty string means no cover, and Base64 that cannot be decoded loses the cover but not
    // the line.
    if (const auto artwork = text_("artwork"); artwork && !artwork->empty()) {
        line.artwork = Base64::decode(*artwork);
    }
    return line;
}

// Reads `text` both ways: in place, followed by padding that would confuse a reader looking at it, and copied.
std::optional<RelayLine> readBothWays(const std::string& text)
{
    std::string padded = text + std::string(relayLinePadding, '"');
    // The byte just past the text is a closing brace. For {"title":"x" a reader that looked one
    // byte too far would find a complete object and accept it.
    padded[text.size()] = '}';
    const auto inPlace = parseRelayLine(std::string_view(padded.data(), text.size()), padded.size());
    const auto copied = parseRelayLine(text);
    EXPECT_EQ(inPlace, copied) << text;
    return copied;
}

void expectSameAsStandard(const std::string& text)
{
    const auto expected = standardReading(text);
    const auto actual = readBothWays(text);
    // Asserted first, because the comparison below dereferences both results on the strength of
    // expected alone.
    ASSERT_EQ(actual.has_value(), expected.has_value()) << text;
    if (expected) {
        EXPECT_EQ(*actual, *expected) << text;
    }
}

// The last name is not a relay field: its value is ignored, yet has to be valid JSON for the line
// to be read.
const char* const relayFields[] = {"empty",   "title", "artist",    "album", "duration", "elapsed",
                                   "rate",    "timestamp", "playing", "pid",   "artwork",  "other"};

// JSON values, valid and not, each tried as the value of every field.
const char* const values[] = {
    R"("text")", R"("")", R"("1")", R"("\"\\\/\b\f\n\r\t")", R"("\u00e9\u20ac\ud83c\udfb5")", R"("\u0000")",
    "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5\xef\xbf\xbf\"", R"("iVBORw0KGgo\/AAAA+\/\/8=")", R"("iVBORw0KGgo\/AAA+\/\/8=")", R"("iVBO RwAA")",
    R"("iVBORw==")", R"("iVBORw")", R"("====")", R"("iV-_")",
    "0", "1", "-0", "2", "1.0", "1.5", "-3.7", "1e3", "-2.5E-3", "1e+2", "4242.9", "-2147483648", "-2147483649", "2147483647", "2147483648",
    "9223372036854775807", "-9223372036854775808", "18446744073709551615", "18446744073709551616",
    "-9223372036854775809", "123456789012345678901234567890", "5e-324", "1.7976931348623157e308", "1e-400",
    "-1e-400", "0e999", "-25e-999999999999999999999", "true", "false", "null", "[1]", "[]", "{}", R"({"title":"x"})",
    // refused
    "1e400", "-1e400", "1.5e309", "01", "1.", ".5", "1e", "+1", "-", "0x10", "NaN", "Infinity", "tru", "nul",
    "00000000000000000000001", "1234567890123456789012x", R"("\x")", R"("\u12")", R"("\u12G4")", R"("\ud800")",
    R"("\udc00")", R"("\ud800\u0041")", "\"a\tb\"", "\"a\nb\"", "\"\x01\"", "\"\xff\"", "\"\xc3\"", "\"\xc0\xaf\"",
    "\"\xe0\x80\xaf\"", "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\x80\"", R"("abc)", "[1,]", "{a:1}", "'a'", "",
};

TEST(RelayLine, EveryFieldAgreesWithAStandardReaderOnEveryKindOfValue)
{
    for (const char* field : relayFields) {
        for (const char* value : values) {
            expectSameAsStandard("{\"" + std::string(field) + "\":" + value + "}");
            // Adds spaces around the colon and fields on both sides. When the field is title or
            // pid, the key appears twice, so the later value must win: pid ends as 7.
            expectSameAsStandard(R"({"title":"Song",")" + std::string(field) + "\" : " + value + R"( ,"pid":7})");
        }
    }
}

// One byte order mark at the very start is skipped; a second one, or one after a space, is
// refused. A repeated key takes its last value even when the type is wrong, so "A" followed by 5
// leaves no title.
const char* const wholeLines[] = {
    // read
    R"({})", R"( {"title" : "x" } )", "\t\r\n{\"title\":\"x\"}\r", "\xef\xbb\xbf{\"title\":\"x\"}",
    R"({"title":"A","title":"B"})", R"({"title":"A","title":5})", R"({"ti\u0074le":"escaped key"})",
    R"({"pid":1,"pid":"2"})", R"({"artwork":"iVBORw==","artwork":""})", R"({"a":{"b":[1,2,{"c":null}]}})",
    // dropped
    "", " ", "\xef\xbb\xbf", "{", "}", "[]", R"([{"title":"x"}])", R"("text")", "42", "true", "null",
    R"({"title":"x",})", R"({"title" "x"})", R"({title:"x"})", R"({"title":"x"}x)", R"({"title":"x"}{})",
    R"(/* c */ {})", R"({} // c)", "\xef\xbb\xbf\xef\xbb\xbf{}", " \xef\xbb\xbf{}", "{\"ti\x01tle\":1}",
    "{\"title\":\"x\"}\x01", "\x01{}", "{\"\xff\":1}",
};

TEST(RelayLine, WholeLinesAgreeWithAStandardReader)
{
    for (const char* text : wholeLines) {
        expectSameAsStandard(text);
    }
}

TEST(RelayLine, AgreesWithAStandardReaderOnRandomMutationsOfRelayLines)
{
    const std::string lines[] = {
        R"({"album":"Al\/bum","artist":"K\u00fcnstler","artwork":"iVBORw0KGgo=","duration":215.5,)"
        R"("elapsed":12,"pid":4242,"playing":1,"rate":1.0,"timestamp":1766360000.125,"title":"T\u00edtulo \ud83c\udfb5"})",
        "{\"album\":\"\",\"artist\":\"K\xc3\xbcnstler\",\"duration\":0,\"elapsed\":0,\"pid\":0,\"playing\":0,"
        "\"rate\":0,\"timestamp\":1800000000.5,\"title\":\"AC\\/DC \\\"Live\\\" \\\\ tab\\t\\u0001\"}",
        R"({"empty":true})",
    };
    // JSON punctuation, digits, letters of the literals, and bytes that break or complete UTF-8
    // sequences, so that edits often land close to valid text.
    const std::string alphabet = "{}[]\":,\\/ -+.0123456789eEtrufalsn=A\x80\xc3\xa9\xff\xef\xbb\xbf\x01\n";
    // The fixed seed repeats the same edits in each run, so a failing text can be reproduced.
    std::mt19937 random(2024);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = lines[round % std::size(lines)];
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e) {
            // The size cannot reach zero: the shortest line has 14 characters and at most three
            // are erased.
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
            case 0: text.erase(at, 1); break;
            case 1: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
            default: text[at] = alphabet[random() % alphabet.size()]; break;
            }
        }
        const auto expected = standardReading(text);
        const auto actual = readBothWays(text);
        // Asserting ends the test at the first disagreement and prints its text, instead of
        // reporting thousands.
        ASSERT_EQ(actual.has_value(), expected.has_value()) << text;
        if (expected) {
            ++accepted;
            ASSERT_EQ(*actual, *expected) << text;
        }
    }
    EXPECT_GT(accepted, 2000);  // the mutations cover the accepting paths, not only the refusals
}

TEST(RelayLine, FieldsReadByTheirTypes)
{
    struct Case {
        const char* value;
        std::optional<std::string> text;
        std::optional<double> number;
        bool flag;
    };
    const Case cases[] = {
        {R"("x")", "x", std::nullopt, false},
        {R"("")", "", std::nullopt, false},
        {R"("1")", "1", std::nullopt, false},
        {"3", std::nullopt, 3.0, false},
        {"2.5", std::nullopt, 2.5, false},
        {"1", std::nullopt, 1.0, true},
        {"1.0", std::nullopt, 1.0, true},
        {"1e0", std::nullopt, 1.0, true},
        {"2", std::nullopt, 2.0, false},
        {"0", std::nullopt, 0.0, false},
        {"true", std::nullopt, 1.0, true},
        {"false", std::nullopt, 0.0, false},
        {"null", std::nullopt, std::nullopt, false},
        {"[1]", std::nullopt, std::nullopt, false},
        {R"({"a":1})", std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const std::string v = c.value;
        // The same value goes into a text, a number and a flag field, so one line shows all three
        // readings of it.
        const auto line = parseRelayLine(R"({"title":)" + v + R"(,"duration":)" + v + R"(,"playing":)" + v + "}");
        ASSERT_TRUE(line) << c.value;
        EXPECT_EQ(line->title, c.text) << c.value;
        EXPECT_EQ(line->duration, c.number) << c.value;
        EXPECT_EQ(line->playing, c.flag) << c.value;
    }
    const auto absent = parseRelayLine("{}");
    ASSERT_TRUE(absent);
    // An empty object is a valid line with nothing set, which differs from a dropped line.
    EXPECT_EQ(*absent, RelayLine{});

    // The slashes arrive as \/ and must be unescaped before decoding; the expected bytes come from
    // the plain form.
    const auto cover = parseRelayLine(R"({"artwork":"iVBORw0KGgo\/AAA+\/\/8="})");
    const auto expected = Base64::decode("iVBORw0KGgo/AAA+//8=");
    ASSERT_TRUE(cover && expected);
    EXPECT_EQ(cover->artwork, expected);
    // An empty string, a space, a line break, missing padding, the URL alphabet and a number: each
    // costs the cover, while the line itself must still be read.
    for (const char* artwork : {R"("")", R"("iVBO RwAA")", R"("iVBORw0KGgo\n")", R"("iVB")", R"("iV-_")", "5"}) {
        EXPECT_FALSE(parseRelayLine(std::string(R"({"artwork":)") + artwork + "}")->artwork) << artwork;
    }
}

TEST(RelayLine, NumbersBeyondADoubleAreRefusedOrRoundedToZeroAndWideIntegersReadAsDoubles)
{
    const auto duration = [](const std::string& number) -> std::optional<double> {
        const auto line = parseRelayLine(R"({"title":"x","duration":)" + number + "}");
        // Tells a dropped line from one that was read without a duration, which gives nullopt.
        if (!line) return -1;  // dropped
        return line->duration;
    };
    EXPECT_EQ(duration("1" + std::string(400, '0')), -1);
    EXPECT_EQ(duration("1.5e309"), -1);
    EXPECT_EQ(duration("0.0000001e316"), -1);  // 1e309
    EXPECT_EQ(duration("1e-400"), 0.0);
    // The result may be negative zero, which compares equal to 0.0.
    EXPECT_EQ(duration("-25e-999999999999999999999"), 0.0);
    EXPECT_EQ(duration("0." + std::string(400, '0') + "1"), 0.0);
    // 300 zeros and a 1 make 1e-301, and times 1e300 that is 0.1. Digits and exponent must be
    // combined before the number is judged too small or too large.
    EXPECT_DOUBLE_EQ(*duration("0." + std::string(300, '0') + "1e300"), 1e-1);
    EXPECT_EQ(duration("18446744073709551616"), 18446744073709551616.0);
    EXPECT_EQ(duration("-123456789012345678901234567890"), -123456789012345678901234567890.0);
    EXPECT_EQ(duration("1" + std::string(300, '0')), 1e300);

    // A wide integer inside a string or an exponent is not a number to widen.
    const auto line = parseRelayLine(
        R"({"title":"\"12345678901234567890123","pid":18446744073709551616,"rate":1e0,"elapsed":1e-12345678901234567890})");
    ASSERT_TRUE(line);
    // The escaped quote does not end the string, so the digits behind it are text and stay as
    // written.
    EXPECT_EQ(line->title, "\"12345678901234567890123");
    EXPECT_FALSE(line->pid);  // no 32-bit process id
    EXPECT_EQ(line->rate, 1.0);
    EXPECT_EQ(line->elapsed, 0.0);
    // The trailing comma still makes the line invalid; a wide integer in it must not let it
    // through.
    EXPECT_FALSE(parseRelayLine(R"({"title":"x","pid":18446744073709551616,})"));
}

TEST(RelayLine, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    // The outer object counts as one level: depth 3 gives {"other":[[]]}. Depth must be at least
    // 1, or the unsigned subtraction wraps.
    const auto nested = [](std::size_t depth) {
        return R"({"other":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
    };
    EXPECT_TRUE(parseRelayLine(nested(relayLineMaxDepth)));
    EXPECT_FALSE(parseRelayLine(nested(relayLineMaxDepth + 1)));
    // Unclosed, so refusal is certain; what matters is that the reader returns without running out
    // of stack.
    EXPECT_FALSE(parseRelayLine(std::string(10'000'000, '[')));
    std::string objects;
    for (int i = 0; i < 100'000; ++i) objects += "{\"a\":";
    EXPECT_FALSE(parseRelayLine(objects));
}

TEST(RelayLine, LongStringsAndEscapesAcrossTheirWholeLength)
{
    std::string expected;
    std::string text = R"({"title":")";
    for (int i = 0; i < 100'000; ++i) {
        // Six bytes in, five out: the escaped slash loses its backslash, so 600,000 bytes of text
        // become 500,000.
        text += "ab\\/\xc3\xa9";
        expected += "ab/\xc3\xa9";
    }
    text += "\"}";
    const auto line = readBothWays(text);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->title, expected);
    // Lands between a \/ and the two-byte character after it, splitting neither, so the raw
    // control byte is the only error.
    text.insert(text.size() - 100, "\x01");
    EXPECT_FALSE(readBothWays(text));

    // A cover as large as the relay sends, its "/" escaped.
    std::vector<std::uint8_t> cover(1 << 20);
    std::mt19937 random(7);
    for (auto& b : cover) b = static_cast<std::uint8_t>(random());
    std::string escaped;
    for (char c : Base64::encode(cover)) {
        // One MiB encodes to 1,398,104 characters, plus a backslash for each slash among them.
        if (c == '/') escaped += '\\';
        escaped += c;
    }
    const auto coverLine = readBothWays(R"({"title":"Song","artwork":")" + escaped + R"("})");
    ASSERT_TRUE(coverLine && coverLine->artwork);
    EXPECT_EQ(*coverLine->artwork, cover);
    // A short line straight after the large one must show nothing of it.
    EXPECT_EQ(parseRelayLine(R"({"title":"after the cover"})")->title, "after the cover");
}

}  // namespace
