/*
 * Checks how relay lines become model state: which fields are read, what absent or wrong-typed
 * ones turn into, how the position is extrapolated, and when observers and the cover change. The
 * first two tests run tables, giving each row a new model so that nothing carries over. The others
 * feed one model several lines, because what they check depends on what came before. Covers pass
 * through the cover queue, so the artwork tests use feedDecoded, which also decodes them and
 * applies the result.
 */
#include "NowPlayingFixture.h"

#include "base/Base64.h"
#include "base/Observation.h"

#include <climits>

using namespace nolta;
using namespace nolta::testing;

namespace {

using NowPlayingLines = NowPlayingFixture;

// The timestamp puts the anchor 10 s back, so at the clock's start the track has already reached
// 10 + 10 = 20 s.
const std::string track = R"({"title":"Song","artist":"Band","album":"LP","duration":200,"elapsed":10,)"
                          R"("rate":1,"playing":1,"pid":4242,"timestamp":1778307190})";  // 10 s before start

// The defaults are what a first line with no keys leaves behind, apart from trackKey, which is
// then "|" and not empty.
struct Expected {
    std::string title, artist, album;
    double duration = 0;
    bool playing = false;
    std::int32_t pid = 0;
    double rate = 1.0;
    double elapsedAnchor = 0;
    double anchorAge = 0;  // seconds from anchorDate to now
    std::string trackKey;
};

// The lines go to one model in order, and the state after the last one is compared.
struct LineCase {
    const char* name;
    std::vector<std::string> lines;
    Expected expected;
};

// A track line replaces every field compared here, so an absent key falls back to its default: a
// rate of 0.5 returns to 1 when the next line has none. An empty line clears texts, duration, play
// state, pid and key but leaves rate and anchor alone, hence 2.0 and 30 in the second row. Without
// a timestamp the anchor date is the moment of the line, so its age is 0; a timestamp 100 s ahead
// gives -100.
const LineCase lineCases[] = {
    {"track line", {track}, {"Song", "Band", "LP", 200, true, 4242, 1.0, 10, 10, "Band|Song"}},
    {"empty after a track keeps anchor and rate",
     {R"({"title":"Song","artist":"Band","duration":200,"elapsed":30,"rate":2,"playing":1,"pid":7})",
      R"({"empty":true})"},
     {"", "", "", 0, false, 0, 2.0, 30, 0, ""}},
    {"no rate means normal speed", {R"({"title":"T","rate":0.5})", R"({"title":"T","playing":1})"},
     {"T", "", "", 0, true, 0, 1.0, 0, 0, "|T"}},
    {"no keys at all", {R"({})"}, {"", "", "", 0, false, 0, 1.0, 0, 0, "|"}},
    {"empty flag as number 1", {track, R"({"empty":1,"title":"Still"})"}, {"", "", "", 0, false, 0, 1.0, 10, 10, ""}},
    {"empty flag false is a track line", {R"({"empty":false,"title":"T","duration":5})"},
     {"T", "", "", 5, false, 0, 1.0, 0, 0, "|T"}},
    {"wrong-typed fields read as absent",
     {track, R"({"title":5,"artist":["Band"],"album":null,"duration":"200","pid":"7","rate":"2",)"
             R"("playing":"1","elapsed":"3","timestamp":"now"})"},
     {"", "", "", 0, false, 0, 1.0, 0, 0, "|"}},
    {"booleans count as numbers",
     {R"({"title":"T","duration":true,"playing":true,"elapsed":false,"rate":true,"pid":true})"},
     {"T", "", "", 1, true, 1, 1.0, 0, 0, "|T"}},
    {"playing only for true or 1", {R"({"title":"T","playing":2})"}, {"T", "", "", 0, false, 0, 1.0, 0, 0, "|T"}},
    {"playing 1.0 is 1", {R"({"title":"T","playing":1.0})"}, {"T", "", "", 0, true, 0, 1.0, 0, 0, "|T"}},
    {"pid drops its fraction", {R"({"title":"T","pid":4242.9})"}, {"T", "", "", 0, false, 4242, 1.0, 0, 0, "|T"}},
    {"negative pid towards zero", {R"({"title":"T","pid":-3.7})"}, {"T", "", "", 0, false, -3, 1.0, 0, 0, "|T"}},
    {"pid at the 32-bit edge", {R"({"title":"T","pid":-2147483648})"}, {"T", "", "", 0, false, INT_MIN, 1.0, 0, 0, "|T"}},
    {"pid beyond 32 bits reads as none", {R"({"title":"T","pid":3000000000})"}, {"T", "", "", 0, false, 0, 1.0, 0, 0, "|T"}},
    {"escaped slash and unicode",
     {R"({"title":"AC\/DC \u00e9","artist":"K\u00fcnstler \ud83c\udfb5"})"},
     {"AC/DC \xc3\xa9", "K\xc3\xbcnstler \xf0\x9f\x8e\xb5", "", 0, false, 0, 1.0, 0, 0,
      "K\xc3\xbcnstler \xf0\x9f\x8e\xb5|AC/DC \xc3\xa9"}},
    {"a future timestamp is used unchanged", {R"({"title":"T","elapsed":50,"playing":1,"timestamp":1778307300})"},
     {"T", "", "", 0, true, 0, 1.0, 50, -100, "|T"}},
    {"a repeated key: the last one wins", {R"({"title":"A","title":"B"})"}, {"B", "", "", 0, false, 0, 1.0, 0, 0, "|B"}},
};

TEST_F(NowPlayingLines, LinesSetTheStateByTheFieldRules)
{
    for (const auto& c : lineCases) {
        SCOPED_TRACE(c.name);
        model = make();
        // feed starts the model only when there are no children. Without this the line would go to
        // the child of the previous row's model and the new one would never start.
        processes.children.clear();
        for (const auto& line : c.lines) {
            feed(line);
        }
        const Expected& e = c.expected;
        EXPECT_EQ(model->title(), e.title);
        EXPECT_EQ(model->artist(), e.artist);
        EXPECT_EQ(model->album(), e.album);
        EXPECT_EQ(model->duration(), e.duration);
        EXPECT_EQ(model->isPlaying(), e.playing);
        EXPECT_EQ(model->pid(), e.pid);
        EXPECT_EQ(model->rate(), e.rate);
        EXPECT_EQ(model->elapsedAnchor(), e.elapsedAnchor);
        // The age comes from subtracting two instants, so it is compared with a tolerance for
        // rounding; the fields above have to match exactly.
        EXPECT_DOUBLE_EQ(now() - model->anchorDate(), e.anchorAge);
        EXPECT_EQ(model->trackKey(), e.trackKey);
    }
}

struct ElapsedCase {
    const char* name;
    const char* line;
    double later;  // seconds after the line
    double expected;
};

// The position is the anchor plus elapsed time times rate, held between 0 and the duration. At
// rate 2, 20 + 5 * 2 gives 30; 190 + 30 stops at 200; a timestamp 100 s ahead gives 50 - 100 and
// stops at 0. In the last row the product is too large for a double and becomes infinite, yet the
// result must still be 200.
const ElapsedCase elapsedCases[] = {
    {"playing advances in real time", R"({"title":"T","duration":200,"elapsed":20,"playing":1})", 5, 25},
    {"the rate scales the advance", R"({"title":"T","duration":200,"elapsed":20,"playing":1,"rate":2})", 5, 30},
    {"rate 0 while playing freezes", R"({"title":"T","duration":200,"elapsed":20,"playing":1,"rate":0})", 30, 20},
    {"a negative rate freezes", R"({"title":"T","duration":200,"elapsed":20,"playing":1,"rate":-1})", 30, 20},
    {"paused freezes", R"({"title":"T","duration":200,"elapsed":20,"playing":0,"rate":1})", 30, 20},
    {"never past the end", R"({"title":"T","duration":200,"elapsed":190,"playing":1,"rate":1})", 30, 200},
    {"never below zero", R"({"title":"T","duration":200,"elapsed":-5,"playing":0})", 0, 0},
    {"no duration shows zero", R"({"title":"T","elapsed":20,"playing":1})", 5, 0},
    {"a negative duration shows zero", R"({"title":"T","duration":-5,"elapsed":20,"playing":1})", 5, 0},
    {"the anchor is the line's timestamp",
     R"({"title":"T","duration":200,"elapsed":20,"playing":1,"timestamp":1778307190})", 0, 30},
    {"a future timestamp clamps to zero",
     R"({"title":"T","duration":200,"elapsed":50,"playing":1,"timestamp":1778307300})", 0, 0},
    {"a far-past timestamp clamps to the end",
     R"({"title":"T","duration":200,"elapsed":0,"playing":1,"timestamp":-1e300,"rate":1e300})", 0, 200},
};

TEST_F(NowPlayingLines, ElapsedExtrapolatesFromTheAnchorAndClamps)
{
    // The timestamps in the table are chosen relative to this start, so a different one would make
    // their expected positions wrong.
    ASSERT_DOUBLE_EQ(now().unixSeconds(), startUnix);
    for (const auto& c : elapsedCases) {
        SCOPED_TRACE(c.name);
        model = make();
        processes.children.clear();
        feed(c.line);
        // The later moment is passed in as an argument; the clock itself stays where it is.
        EXPECT_DOUBLE_EQ(model->elapsed(now() + c.later), c.expected);
    }
}

TEST_F(NowPlayingLines, TrackIdentityIsArtistAndTitle)
{
    feed(track);
    EXPECT_EQ(model->trackKey(), "Band|Song");
    feed(R"({"title":"Song","artist":"Band","album":"Other LP","duration":200})");
    EXPECT_EQ(model->trackKey(), "Band|Song");  // the album takes no part
    feed(R"({"title":"Song","artist":"Other Band"})");
    EXPECT_EQ(model->trackKey(), "Other Band|Song");
    // Nothing playing gives an empty key, while a track with neither artist nor title gives "|",
    // so the two states stay distinct.
    feed(R"({"empty":true})");
    EXPECT_EQ(model->trackKey(), "");
    feed(R"({})");
    EXPECT_EQ(model->trackKey(), "|");
}

TEST_F(NowPlayingLines, PropertiesNotifyOnlyOnARealChange)
{
    feed(track);
    int changes = 0;
    // The first function reads the properties to be watched; the second counts the notifications.
    withObservationTracking(
        [&] {
            (void)model->title();
            (void)model->isPlaying();
            (void)model->duration();
            (void)model->elapsedAnchor();
            (void)model->anchorDate();
        },
        [&] { ++changes; });
    feed(track);  // the same values again
    EXPECT_EQ(changes, 0);
    // Only the play state differs from the line before, so the one notification comes from that
    // change.
    feed(R"({"title":"Song","artist":"Band","album":"LP","duration":200,"elapsed":10,"rate":1,"playing":0,)"
         R"("pid":4242,"timestamp":1778307190})");
    EXPECT_EQ(changes, 1);
}

// Artwork.

// Bytes the fake decoder takes for a picture, as base64.
std::string cover(std::string_view tail = "cover")
{
    // The first six bytes encode to "iVBOR///", so the escaping in withArtwork has something to
    // act on whatever the tail is.
    std::vector<std::uint8_t> bytes{0x89, 'P', 'N', 'G', 0xFF, 0xFF};  // "/" in the base64
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return Base64::encode(bytes);
}

// A line with "artwork", every "/" escaped as the relay writes it.
std::string withArtwork(const std::string& artwork, std::string_view title = "Song")
{
    // Only slashes are escaped. A backslash in the artwork passes through unchanged, which lets a
    // test put a JSON escape of its own into the text.
    std::string escaped;
    for (char c : artwork) {
        escaped += c == '/' ? std::string("\\/") : std::string(1, c);
    }
    return R"({"title":")" + std::string(title) + R"(","artist":"Band","artwork":")" + escaped + R"("})";
}

TEST_F(NowPlayingLines, ArtworkInALineIsDecodedAndShown)
{
    // Without a slash in the cover the test would pass even if escaped slashes were not handled.
    ASSERT_NE(cover().find('/'), std::string::npos);
    feedDecoded(withArtwork(cover()));
    ASSERT_TRUE(model->artwork());
    EXPECT_TRUE(model->artworkFromRelay());
    EXPECT_EQ(images.lastMaxDimension, NowPlaying::accentMaxDimension);  // small: shown as decoded for its accent

    const ImagePtr shown = model->artwork();
    feedDecoded(withArtwork(""));  // the relay's "cover went away" keeps the image
    EXPECT_EQ(model->artwork(), shown);
    EXPECT_TRUE(model->artworkFromRelay());

    feedDecoded(withArtwork(cover("next")));  // a new cover for the same track replaces it
    // Compares pointers: a new cover has to bring a new image object.
    EXPECT_NE(model->artwork(), shown);

    // An empty line removes the cover, whereas an empty artwork field on a track line keeps it.
    feedDecoded(R"({"empty":true})");
    EXPECT_FALSE(model->artwork());
    EXPECT_EQ(model->accent(), Color::grey(0.92));  // the black cover's tint outlasts the track
}

TEST_F(NowPlayingLines, ArtworkThatIsNotStrictBase64OrNoImageChangesNothing)
{
    feedDecoded(withArtwork(cover()));
    const ImagePtr shown = model->artwork();
    const std::string good = cover("another");
    // The backslash and n reach the JSON parser as an escape and become a line break in the text;
    // a real line break would end the relay line early. The row with "-_" swaps two characters for
    // two, so the length stays the same and the alphabet alone is wrong. The last row is valid
    // Base64 and is turned down by the decoder instead.
    const std::string bad[] = {
        good.substr(0, 4) + "\\n" + good.substr(4),  // an escaped line break inside
        good.substr(0, 4) + " " + good.substr(4),    // a space
        good.substr(0, good.size() - 1),             // cut short
        good.substr(0, 8) + "-_" + good.substr(10),  // URL-safe alphabet
        Base64::encode(std::vector<std::uint8_t>{'G', 'I', 'F', '8'}),  // base64, but no picture
    };
    // Title and artist stay those of the first cover, so a changed image could not be put down to
    // a change of track.
    for (const auto& artwork : bad) {
        feedDecoded(withArtwork(artwork));
        EXPECT_EQ(model->artwork(), shown) << artwork;
        EXPECT_TRUE(model->artworkFromRelay()) << artwork;
    }
    // A number is no cover text, so the field counts as absent and the image stays.
    feedDecoded(R"({"title":"Song","artist":"Band","artwork":5})");
    EXPECT_EQ(model->artwork(), shown);
}

TEST_F(NowPlayingLines, ANewTrackWithoutArtworkKeepsThePreviousImageUntilTheFallbackDecides)
{
    feedDecoded(withArtwork(cover(), "One"));
    const ImagePtr shown = model->artwork();
    // The clock does not move in this test, so the fallback's delay never runs out and the old
    // image stays. It belongs to the previous track, which is why artworkFromRelay turns false at
    // once.
    feedDecoded(R"({"title":"Two","artist":"Band"})");
    EXPECT_EQ(model->artwork(), shown);
    EXPECT_FALSE(model->artworkFromRelay());
    // An empty artwork field is not a cover from the relay, so the flag stays false until real
    // picture bytes for this track have been decoded.
    feedDecoded(withArtwork("", "Two"));
    EXPECT_FALSE(model->artworkFromRelay());
    feedDecoded(withArtwork(cover("two"), "Two"));
    EXPECT_TRUE(model->artworkFromRelay());
}

}  // namespace
