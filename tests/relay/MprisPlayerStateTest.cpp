/*
 * Checks how a player's MPRIS properties become an MprisPlayerState, and that odd metadata still
 * leads to a usable line. Most tests write the properties as GVariant text, which stateOf parses
 * and passes to fromProperties; the test of huge values builds its dictionary in code and calls
 * fromMetadata. The parameterised test goes one step further and feeds the state through
 * LineBuilder, so reading and writing are checked together.
 */
#include "LineBuilder.h"
#include "MprisPlayerState.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace nolta;

namespace {

// Reads a GetAll answer written in GVariant text form.
MprisPlayerState stateOf(const char* properties)
{
    GError* error = nullptr;
    // Returns a reference that the caller owns, unlike the floating ones from g_variant_new, so a
    // single unref releases it. On a syntax error it returns null and sets the error.
    GVariant* variant = g_variant_parse(G_VARIANT_TYPE_VARDICT, properties, nullptr, nullptr, &error);
    EXPECT_TRUE(variant) << (error ? error->message : "") << " in " << properties;
    g_clear_error(&error);
    // The variant is released before the state is returned, so the state must own its text instead
    // of pointing into the dictionary.
    auto state = MprisPlayerState::fromProperties(variant);
    if (variant) {
        g_variant_unref(variant);
    }
    return state;
}

TEST(MprisPlayerState, ReadsAWellBehavedPlayer)
{
    const auto state = stateOf(
        "{'PlaybackStatus': <'Playing'>, 'Rate': <1.5>, 'Position': <int64 12500000>,"
        " 'Metadata': <{'xesam:title': <'Song'>, 'xesam:artist': <['Alice', 'Bob']>, 'xesam:album': <'LP'>,"
        " 'mpris:length': <int64 215000000>, 'mpris:artUrl': <'file:///c.png'>,"
        " 'mpris:trackid': <objectpath '/track/1'>, 'xesam:url': <'file:///t.ogg'>}>}");
    EXPECT_EQ(state.title, "Song");
    // Several artists are joined with a comma and a space.
    EXPECT_EQ(state.artist, "Alice, Bob");
    EXPECT_EQ(state.album, "LP");
    // MPRIS counts in microseconds and the state in seconds: 215000000 becomes 215, and the
    // position 12500000 becomes 12.5.
    EXPECT_EQ(state.duration, 215.0);
    EXPECT_EQ(state.artUrl, "file:///c.png");
    EXPECT_EQ(state.url, "file:///t.ogg");
    EXPECT_EQ(state.trackId, "/track/1");
    EXPECT_TRUE(state.playing());
    EXPECT_EQ(state.rate, 1.5);
    EXPECT_EQ(state.position, 12.5);
}

TEST(MprisPlayerState, AbsentRateMeansNormalSpeed)
{
    const auto state = stateOf("{'PlaybackStatus': <'Paused'>, 'Metadata': <{'xesam:title': <'Song'>}>}");
    // The rate stays 1 although the player is paused; whether it plays is told by playing() alone.
    EXPECT_EQ(state.rate, 1.0);
    EXPECT_FALSE(state.playing());
    EXPECT_EQ(state.position, 0);
    EXPECT_EQ(state.artist, std::nullopt);
    EXPECT_EQ(state.duration, std::nullopt);
}

// In the expected values nullopt means the field counts as absent, while "" means it was there but
// empty.
struct OddCase {
    const char* name;
    const char* metadata;
    std::optional<std::string> title;
    std::optional<std::string> artist;
    std::optional<double> duration;
};

void PrintTo(const OddCase& c, std::ostream* os)
{
    *os << c.name;
}

class OddMetadata : public ::testing::TestWithParam<OddCase> {};

// Whatever the player publishes, the reading is defined and the line is valid JSON or the empty shape.
TEST_P(OddMetadata, GivesAValidLineOrTheEmptyShape)
{
    // The angle brackets wrap the case's text in a variant, so a case may supply something other
    // than a dictionary, as MetadataNotADictionary does.
    const std::string properties =
        std::string("{'PlaybackStatus': <'Playing'>, 'Metadata': <") + GetParam().metadata + ">}";
    const auto state = stateOf(properties.c_str());
    EXPECT_EQ(state.title, GetParam().title);
    EXPECT_EQ(state.artist, GetParam().artist);
    EXPECT_EQ(state.duration, GetParam().duration);

    NowPlayingInfo info;
    info.title = state.title;
    info.artist = state.artist;
    info.album = state.album;
    info.duration = state.duration;
    info.rate = state.rate;
    LineBuilder builder;
    const auto line = builder.build(info, state.playing(), 1, 1800000000.0);
    // LineBuilder gives no line for NaN or infinity, so this also shows that the numbers read are
    // finite.
    ASSERT_TRUE(line);
    const auto json = nlohmann::json::parse(*line);
    EXPECT_TRUE(json.is_object());
    // A missing and an empty title both have to end in the empty shape.
    EXPECT_EQ(json.contains("empty"), !state.title || state.title->empty());
}

// HugeLength is 2^64 - 1, which would turn negative in a signed 64-bit integer; it must come out
// as about 1.8e13 seconds. A length counts in any of the numeric types tried here, so int32
// 3000000 gives 3, but a negative one is dropped. An empty artist list joins to "" and is not
// absent. The @as prefix is needed because the parser cannot tell the type of a bare [].
INSTANTIATE_TEST_SUITE_P(
    Players, OddMetadata,
    ::testing::Values(
        OddCase{"NoTitle", "{'xesam:artist': <['A']>}", std::nullopt, "A", std::nullopt},
        OddCase{"EmptyTitle", "{'xesam:title': <''>}", "", std::nullopt, std::nullopt},
        OddCase{"TitleOfTheWrongType", "{'xesam:title': <42>}", std::nullopt, std::nullopt, std::nullopt},
        OddCase{"ArtistAsPlainString", "{'xesam:title': <'T'>, 'xesam:artist': <'Solo'>}", "T", "Solo",
                std::nullopt},
        OddCase{"ArtistOfTheWrongType", "{'xesam:title': <'T'>, 'xesam:artist': <[1, 2]>}", "T", std::nullopt,
                std::nullopt},
        OddCase{"EmptyArtistList", "{'xesam:title': <'T'>, 'xesam:artist': <@as []>}", "T", "", std::nullopt},
        OddCase{"NegativeLength", "{'xesam:title': <'T'>, 'mpris:length': <int64 -5000000>}", "T", std::nullopt,
                std::nullopt},
        OddCase{"HugeLength", "{'xesam:title': <'T'>, 'mpris:length': <uint64 18446744073709551615>}", "T",
                std::nullopt, 18446744073709551615.0 / 1e6},
        OddCase{"LengthAsDouble", "{'xesam:title': <'T'>, 'mpris:length': <2.5e8>}", "T", std::nullopt, 250.0},
        OddCase{"LengthAsInt32", "{'xesam:title': <'T'>, 'mpris:length': <int32 3000000>}", "T", std::nullopt,
                3.0},
        OddCase{"LengthAsText", "{'xesam:title': <'T'>, 'mpris:length': <'long'>}", "T", std::nullopt,
                std::nullopt},
        OddCase{"NestedVariant", "{'xesam:title': <<'T'>>}", "T", std::nullopt, std::nullopt},
        OddCase{"MetadataNotADictionary", "'just text'", std::nullopt, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MprisPlayerState, NonFiniteNumbersCountAsAbsent)
{
    const auto state = stateOf("{'Rate': <@d inf>, 'Position': <@d nan>, 'Metadata': <{'xesam:title': <'T'>,"
                               " 'mpris:length': <@d nan>}>}");
    // Each field falls back to its own value for absence. A NaN that slipped through would fail
    // here, since it equals nothing, not even itself.
    EXPECT_EQ(state.rate, 1.0);
    EXPECT_EQ(state.position, 0);
    EXPECT_EQ(state.duration, std::nullopt);
}

TEST(MprisPlayerState, CutsTextBeforeTheCharacterThatWouldNotFitWhole)
{
    // Two bytes short of the 4096 limit, so a two-byte character still fits after it and a
    // three-byte one does not.
    const std::string a4094(4094, 'a');
    // The euro sign fills bytes 4094 to 4096. A cut at 4096 would keep two of its three bytes, so
    // the text goes back to 4094. The "b" is a literal of its own because it is a hex digit and
    // would otherwise be read as part of the \xA9 escape.
    const std::pair<std::string, std::size_t> cases[] = {
        {std::string(4096, 'a'), 4096},                   // fits exactly
        {std::string(5000, 'a'), 4096},
        {a4094 + "\xC3\xA9" + "b", 4096},                 // "é" ends at the limit
        {a4094 + "a\xC3\xA9", 4095},                      // "é" would straddle it
        {a4094 + "\xE2\x82\xAC", 4094},                  // "€": three bytes, one too many
        {a4094 + "\xF0\x9F\x8E\xB5", 4094},             // "🎵": four bytes, two too many
        {std::string(4093, 'a') + "\xF0\x9F\x8E\xB5x", 4093},  // cut after its third byte
        {std::string(5000, '\x80'), 4093},                // no character at all: at most three bytes given up
    };
    for (const auto& [text, kept] : cases) {
        // The result must be an exact prefix: cutting removes bytes at the end and changes none.
        EXPECT_EQ(MprisPlayerState::cut(text), std::string_view(text).substr(0, kept)) << text.size();
    }
    EXPECT_EQ(MprisPlayerState::cut(""), "");
}

TEST(MprisPlayerState, HugeTitleArtistAndAlbumAreCut)
{
    // 3 MiB, far above the limit.
    const std::string huge(3 << 20, 'x');
    GVariantBuilder artists;
    g_variant_builder_init(&artists, G_VARIANT_TYPE_STRING_ARRAY);
    // Joined in full these names would take 599998 bytes, so the limit has to apply to the joined
    // text and not just to a single name.
    for (int i = 0; i < 100000; ++i) {
        g_variant_builder_add(&artists, "s", "Name");
    }
    GVariantBuilder metadata;
    g_variant_builder_init(&metadata, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&metadata, "{sv}", "xesam:title", g_variant_new_string(huge.c_str()));
    g_variant_builder_add(&metadata, "{sv}", "xesam:album", g_variant_new_string(("\xC3\xA9" + huge).c_str()));
    g_variant_builder_add(&metadata, "{sv}", "xesam:artist", g_variant_builder_end(&artists));
    // g_variant_builder_end returns a floating reference. Sinking it makes it ours, to be released
    // by the one unref below; the inner values were taken over by the builder.
    GVariant* variant = g_variant_ref_sink(g_variant_builder_end(&metadata));
    const auto state = MprisPlayerState::fromMetadata(variant);
    g_variant_unref(variant);

    EXPECT_EQ(state.title, huge.substr(0, MprisPlayerState::maximumTextBytes));
    // The two-byte "é" uses up part of the limit, which leaves room for 4094 of the x characters.
    EXPECT_EQ(state.album, "\xC3\xA9" + huge.substr(0, MprisPlayerState::maximumTextBytes - 2));
    ASSERT_TRUE(state.artist);
    // Plain ASCII can be cut at any byte, so the limit is reached exactly.
    EXPECT_EQ(state.artist->size(), MprisPlayerState::maximumTextBytes);
    EXPECT_TRUE(state.artist->starts_with("Name, Name, ")) << *state.artist;
    EXPECT_LE(state.track.size(), 3 * MprisPlayerState::maximumTextBytes) << "the track's identity is cut too";
}

TEST(MprisPlayerState, TrackIdMustBeAnObjectPath)
{
    // The form decides and not the D-Bus type: a plain string that reads as an object path is
    // accepted, other text leaves the id empty.
    EXPECT_EQ(stateOf("{'Metadata': <{'mpris:trackid': <'/as/text'>}>}").trackId, "/as/text");
    EXPECT_EQ(stateOf("{'Metadata': <{'mpris:trackid': <'not a path'>}>}").trackId, "");
    // Nothing but the id differs here, so the id alone must be enough to tell two tracks apart.
    EXPECT_NE(stateOf("{'Metadata': <{'mpris:trackid': <objectpath '/1'>}>}").track,
              stateOf("{'Metadata': <{'mpris:trackid': <objectpath '/2'>}>}").track);
}

}  // namespace
