/*
 * Checks the JSON lines a LineBuilder makes from now-playing data, and the hash taken of cover
 * bytes. Tests fill a NowPlayingInfo, pass it through the build() helper and compare the text or
 * parse it back with nlohmann::json. A builder remembers what it wrote: an identical line is held
 * back, and a cover already sent is left out of the next line for the same track. The order of
 * builds on one builder is therefore part of what is expected, and tests start from a new builder.
 */
#include "LineBuilder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

using namespace nolta;

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

ArtworkBytes artwork(std::string_view text)
{
    return std::make_shared<const std::vector<std::uint8_t>>(bytesOf(text));
}

// The timestamp differs from the `now` that build() passes by default, so an expected line shows
// which of the two was written.
NowPlayingInfo track(std::string title = "Song", ArtworkBytes cover = nullptr)
{
    NowPlayingInfo info;
    info.title = std::move(title);
    info.artist = "Artist";
    info.album = "Album";
    info.duration = 215;
    info.elapsed = 12.5;
    info.rate = 1;
    info.timestamp = 1700000000.25;
    info.artwork = std::move(cover);
    return info;
}

// Copies the line into a string of its own, so a result stays usable after the next build and
// compares directly with a literal or std::nullopt.
std::optional<std::string> build(LineBuilder& builder, const std::optional<NowPlayingInfo>& info,
                                 bool playing = true, std::int32_t pid = 42, double now = 1800000000.5)
{
    const auto line = builder.build(info, playing, pid, now);
    return line ? std::optional<std::string>(std::string(*line)) : std::nullopt;
}

// Unsigned multiplication wraps modulo 2^64, and the stride cases rely on it: 31^13 already needs
// more than 64 bits, and they go up to 31^127.
std::uint64_t power31(std::size_t exponent)
{
    std::uint64_t p = 1;
    for (std::size_t i = 0; i < exponent; ++i) {
        p *= 31;
    }
    return p;
}

// The hash starts at the length and multiplies by 31 before adding a byte: 3*31+97 = 190,
// 190*31+98 = 5988, 5988*31+99 = 185727.
TEST(ArtworkHash, OfAbcIs185727)
{
    EXPECT_EQ(artworkHash(bytesOf("abc")), 185727u);
}

// `visited` counts the indices 0, stride, 2*stride and so on below `length`. For 6463 bytes at
// stride 100 they run from 0 to 6400, which makes 65.
struct StrideCase {
    std::size_t length;
    std::size_t stride;
    std::size_t visited;
};

void PrintTo(const StrideCase& c, std::ostream* os)
{
    *os << c.length << " bytes";
}

class ArtworkHashStride : public ::testing::TestWithParam<StrideCase> {};

TEST_P(ArtworkHashStride, VisitsEveryStrideThByteOnly)
{
    const auto [length, stride, visited] = GetParam();
    std::vector<std::uint8_t> zeros(length, 0);
    // Seeded with the length, multiplied by 31 once per visited byte.
    EXPECT_EQ(artworkHash(zeros), length * power31(visited));

    auto changed = zeros;
    // Index `stride` is the second byte read. Its 7 is then multiplied by powers of 31, which are
    // odd, so the difference cannot wrap round to zero.
    changed[stride] = 7;
    EXPECT_NE(artworkHash(changed), artworkHash(zeros)) << "a visited byte must count";
    if (stride > 1) {
        auto skipped = zeros;
        skipped[stride - 1] = 7;
        skipped[length - 1] = 9;  // the last index is no multiple of the stride in these cases
        EXPECT_EQ(artworkHash(skipped), artworkHash(zeros)) << "bytes between strides are not read";
    }
}

// The strides equal length / 64 rounded down: 127 gives 1, 128 gives 2, and 6400 and 6463 both
// give 100 yet visit 64 and 65 bytes.
INSTANTIATE_TEST_SUITE_P(Lengths, ArtworkHashStride,
                         ::testing::Values(StrideCase{127, 1, 127}, StrideCase{128, 2, 64},
                                           StrideCase{6400, 100, 64}, StrideCase{6463, 100, 65}),
                         [](const auto& info) { return "Length" + std::to_string(info.param.length); });

TEST(LineBuilder, SendsTheCoverAsStandardBase64WithEscapedSlashes)
{
    // Lengths one to six cover both paddings and none. The last two vectors reach the letters for
    // 62 and 63: ff fe fd splits into 63, 63, 59, 61, which is //79, and each slash then gets its
    // backslash.
    const std::pair<std::string_view, std::string_view> vectors[] = {
        {"f", R"("Zg==")"}, {"fo", R"("Zm8=")"}, {"foo", R"("Zm9v")"}, {"foob", R"("Zm9vYg==")"},
        {"fooba", R"("Zm9vYmE=")"}, {"foobar", R"("Zm9vYmFy")"}, {"\xff\xfe\xfd", R"("\/\/79")"},
        {"\xfb\xff", R"("+\/8=")"}};
    for (const auto& [plain, encoded] : vectors) {
        LineBuilder builder;
        const auto line = build(builder, track("A", artwork(plain)));
        ASSERT_TRUE(line);
        // The comma belongs to the match: it proves the value ends there and that another key
        // follows.
        EXPECT_NE(line->find("\"artwork\":" + std::string(encoded) + ","), std::string::npos) << *line;
    }
}

TEST(LineBuilder, WritesTheTrackShapeCompactWithKeysInOrder)
{
    LineBuilder builder;
    EXPECT_EQ(build(builder, track("Song", artwork("abc"))),
              R"({"album":"Album","artist":"Artist","artwork":"YWJj","duration":215,"elapsed":12.5,)"
              R"("pid":42,"playing":1,"rate":1,"timestamp":1700000000.25,"title":"Song"})");
}

// Absent text becomes "" and absent numbers 0, but the timestamp falls back to `now`, and a
// missing cover drops its key altogether.
TEST(LineBuilder, FillsTheDefaultsOfAbsentFields)
{
    LineBuilder builder;
    NowPlayingInfo info;
    info.title = "Only a title";
    EXPECT_EQ(build(builder, info, false, 0, 1800000000.5),
              R"({"album":"","artist":"","duration":0,"elapsed":0,"pid":0,"playing":0,"rate":0,)"
              R"("timestamp":1800000000.5,"title":"Only a title"})");
}

// No info, an empty title and an absent title all lead to the same line, so they count as repeats
// of one another. A real track in between makes the empty line due again.
TEST(LineBuilder, WritesTheEmptyShapeWithoutATitleAndOnlyOnce)
{
    LineBuilder builder;
    EXPECT_EQ(build(builder, std::nullopt), R"({"empty":true})");
    EXPECT_EQ(build(builder, std::nullopt), std::nullopt);
    EXPECT_EQ(build(builder, track("")), std::nullopt) << "an empty title is nothing playing";
    NowPlayingInfo untitled = track();
    untitled.title.reset();
    EXPECT_EQ(build(builder, untitled), std::nullopt);
    EXPECT_TRUE(build(builder, track()));
    EXPECT_EQ(build(builder, track("")), R"({"empty":true})");
}

// A repeat is judged by the whole line, so a change in playing, pid or elapsed alone is enough to
// write again. These tracks carry no cover, which would make the second line differ from the
// first.
TEST(LineBuilder, SuppressesOnlyExactRepeats)
{
    LineBuilder builder;
    EXPECT_TRUE(build(builder, track()));
    EXPECT_EQ(build(builder, track()), std::nullopt);
    EXPECT_TRUE(build(builder, track(), false)) << "playing changed";
    EXPECT_TRUE(build(builder, track(), false, 43)) << "pid changed";
    auto moved = track();
    moved.elapsed = 13;
    EXPECT_TRUE(build(builder, moved, false, 43));
    EXPECT_EQ(build(builder, moved, false, 43), std::nullopt);
}

// What one line says about the cover: sent (with its base64), cleared (""), or nothing.
std::string artworkIn(const std::optional<std::string>& line)
{
    if (!line) {
        return "no line";
    }
    const auto json = nlohmann::json::parse(*line);
    // Asked before the cover, because the empty shape has no artwork key either and would
    // otherwise read as "no key".
    if (json.contains("empty")) {
        return "empty";
    }
    return json.contains("artwork") ? "artwork=" + json["artwork"].get<std::string>() : "no key";
}

struct ArtworkStep {
    std::optional<NowPlayingInfo> info;
    std::string expected;
};

// `name` becomes part of the test's name, so it must be unique and hold just letters, digits or
// underscores.
struct ArtworkSequence {
    const char* name;
    std::vector<ArtworkStep> steps;
};

void PrintTo(const ArtworkSequence& c, std::ostream* os)
{
    *os << c.name;
}

class ArtworkSequences : public ::testing::TestWithParam<ArtworkSequence> {};

TEST_P(ArtworkSequences, SendTheCoverOnlyWhenItChanged)
{
    LineBuilder builder;
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        const auto& step = GetParam().steps[i];
        EXPECT_EQ(artworkIn(build(builder, step.info)), step.expected) << "step " << i;
    }
}

// A cover is sent again when its bytes change, when the title changes even with equal bytes, and
// after an empty line. Losing it writes "" once; the line after that has no key, differs from the
// one with "", and so is still written. An empty buffer behaves like no cover, and "" is not
// written if no cover was sent before.
INSTANTIATE_TEST_SUITE_P(
    Steps, ArtworkSequences,
    ::testing::Values(
        ArtworkSequence{"SameTrackAgain",
                        {{track("A", artwork("abc")), "artwork=YWJj"},
                         {track("A", artwork("abc")), "no key"},  // differs from the line with the cover
                         {track("A", artwork("abc")), "no line"}}},
        ArtworkSequence{"CoverGoesAway",
                        {{track("A", artwork("abc")), "artwork=YWJj"},
                         {track("A"), "artwork="},
                         {track("A"), "no key"},
                         {track("A"), "no line"}}},
        ArtworkSequence{"EmptyResetsTheCover",
                        {{track("A", artwork("abc")), "artwork=YWJj"},
                         {std::nullopt, "empty"},
                         {track("A", artwork("abc")), "artwork=YWJj"}}},
        ArtworkSequence{"NewCoverIsSent",
                        {{track("A", artwork("abc")), "artwork=YWJj"},
                         {track("B", artwork("abd")), "artwork=YWJk"},
                         {track("B", artwork("abd")), "no key"}}},
        ArtworkSequence{"SameCoverOnTheNextTrack",
                        {{track("A", artwork("abc")), "artwork=YWJj"},
                         {track("B", artwork("abc")), "artwork=YWJj"},
                         {track("B", artwork("abc")), "no key"},
                         {track("A", artwork("abc")), "artwork=YWJj"}}},
        ArtworkSequence{"EmptyBufferIsNoCover",
                        {{track("A", artwork("")), "no key"},
                         {track("A", artwork("abc")), "artwork=YWJj"},
                         {track("A", artwork("")), "artwork="}}},
        ArtworkSequence{"NoCoverNeverClears", {{track("A"), "no key"}, {track("B"), "no key"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineBuilder, EscapesStringsAndRoundTripsThroughAJsonReader)
{
    LineBuilder builder;
    auto info = track("AC/DC \"Live\" \\ back", artwork("\x01\x02\x03\xff"));
    info.artist = "tab\there\nnew\x01line\x7f";
    info.album = "Zoë · 東京 🎵";
    info.duration = 1e20;
    info.elapsed = -0.000123;
    info.rate = 0.75;
    info.timestamp = 1767225600.123456;

    const auto line = build(builder, info, true, -7);
    ASSERT_TRUE(line);
    EXPECT_NE(line->find(R"("title":"AC\/DC \"Live\" \\ back")"), std::string::npos) << *line;
    EXPECT_NE(line->find(R"("artist":"tab\there\nnew\u0001line)"), std::string::npos) << *line;
    EXPECT_EQ(line->find('\n'), std::string::npos);
    // The line begins with a brace, so a slash is never at index 0 and `slash - 1` stays in range.
    for (std::size_t slash = line->find('/'); slash != std::string::npos; slash = line->find('/', slash + 1)) {
        EXPECT_EQ((*line)[slash - 1], '\\') << "every slash escaped, the cover's too: " << *line;
    }

    const auto json = nlohmann::json::parse(*line);
    EXPECT_EQ(json["title"], *info.title);
    EXPECT_EQ(json["artist"], *info.artist);
    EXPECT_EQ(json["album"], *info.album);
    EXPECT_EQ(json["artwork"], "AQID/w==");
    EXPECT_EQ(json["duration"].get<double>(), 1e20);
    EXPECT_EQ(json["elapsed"].get<double>(), -0.000123);
    EXPECT_EQ(json["rate"].get<double>(), 0.75);
    EXPECT_EQ(json["timestamp"].get<double>(), 1767225600.123456);
    EXPECT_EQ(json["pid"], -7);
    EXPECT_EQ(json["playing"], 1);
    // nlohmann::json finds 1.0 equal to 1, so the comparison above would not notice a fraction
    // being written.
    EXPECT_TRUE(json["playing"].is_number_integer());

    std::vector<std::string> keys;
    // nlohmann::json sorts its keys while parsing, which would make the order check below pass for
    // any line. ordered_json keeps them as written.
    const auto ordered = nlohmann::ordered_json::parse(*line);
    for (auto it = ordered.begin(); it != ordered.end(); ++it) {
        keys.push_back(it.key());
    }
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(keys.size(), 10u);
}

// Each malformed byte becomes its own U+FFFD: one for c3, whose follower 28 stays as "(", three
// for the surrogate, three for the cut four-byte sequence and two for the cut end. The parser
// rejects invalid UTF-8, so parsing is itself a check.
TEST(LineBuilder, ReplacesMalformedUtf8SoTheLineStaysText)
{
    LineBuilder builder;
    const auto line = build(builder, track("bad \xc3\x28 \xed\xa0\x80 \xf0\x9f\x8e end \xe2\x82"));
    ASSERT_TRUE(line);
    const auto json = nlohmann::json::parse(*line);
    EXPECT_EQ(json["title"], "bad \xef\xbf\xbd( \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd end \xef\xbf\xbd\xef\xbf\xbd");
}

// JSON has no NaN or infinity, so such a build yields no line. It must not record the cover as
// sent either, or the last build would leave it out and the reader would never get it.
TEST(LineBuilder, WritesNothingForNumbersJsonCannotCarryAndStillSendsTheCoverLater)
{
    LineBuilder builder;
    auto broken = track("A", artwork("abc"));
    broken.elapsed = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(build(builder, broken), std::nullopt);
    broken.elapsed = 1;
    broken.rate = std::numeric_limits<double>::infinity();
    EXPECT_EQ(build(builder, broken), std::nullopt);
    EXPECT_EQ(artworkIn(build(builder, track("A", artwork("abc")))), "artwork=YWJj");
}

}  // namespace
