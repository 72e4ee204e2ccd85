/*
 * Checks how the model gets a track's cover and accent colour: from the relay line, or from a
 * search that starts 0.8 s after a track without a cover arrives. A test feeds lines, moves the
 * manual clock past the delay and then drains the work in order: fetches, main queue, cover queue,
 * main queue again. The fake HTTP port serves the answers and records the requests, and the fake
 * decoder returns an image the test chose. The clock and both queues move when the test says so,
 * which lets it assert on the state between two steps.
 */
#include "Music/AccentColor.h"
#include "NowPlayingFixture.h"

#include "base/Base64.h"

#include <thread>

using namespace nolta;
using namespace nolta::testing;

namespace {

// The search and cover addresses served and expected below start with this, so it has to equal the
// base address the model asks.
constexpr const char* service = "http://127.0.0.1:9";

// Title and artwork are pasted in without JSON escaping, so they must hold no quote or backslash.
// An empty artwork leaves the key out altogether instead of sending an empty string. The fixed pid
// is the one SetUp registers.
std::string line(std::string_view title, std::string_view artwork = "")
{
    std::string out = R"({"title":")" + std::string(title) + R"(","artist":"Band","album":"LP","pid":4242)";
    if (!artwork.empty()) {
        out += R"(,"artwork":")" + std::string(artwork) + "\"";
    }
    return out + "}";
}

// Bytes the fake decoder takes for a picture.
std::string pictureBytes(std::string_view tail) { return std::string("\x89PNG\r\n\x1a\n", 8) + std::string(tail); }
// Relay lines carry a cover as Base64, while serveSearch takes the raw bytes of pictureBytes.
std::string relayCover(std::string_view tail = "relay")
{
    const std::string bytes = pictureBytes(tail);
    return Base64::encode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// Two opaque pixels of one colour. Each call makes a new object, and the tests compare pointers to
// tell which image is shown.
ImagePtr filled(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return std::make_shared<const Image>(Image{2, 1, {r, g, b, 255, r, g, b, 255}});
}

struct NowPlayingArtwork : NowPlayingFixture {
    // The expected log lines name mpv, which the model can look up because this pid is registered.
    void SetUp() override { ports.applications.set(4242, {"mpv", "mpv"}); }

    // The search answer for "Band <title>" and the 600 × 600 cover it names.
    void serveSearch(std::string_view title, std::string cover)
    {
        // The answer points at a 100x100 picture but the cover is served under 600x600, so the
        // model has to swap the size in the address to get it. The title goes into the address as
        // it is and must need no percent-encoding.
        const std::string base = std::string(service) + "/covers/" + std::string(title);
        ports.http.serve(std::string(service) + "/search?term=Band%20" + std::string(title) + "&entity=song&limit=1",
                         R"({"results":[{"artworkUrl100":")" + base + R"(/100x100bb.jpg"}]})");
        ports.http.serve(base + "/600x600bb.jpg", std::move(cover));
    }
    std::size_t searches() const
    {
        std::size_t n = 0;
        for (const auto& url : ports.http.urls()) {
            // The comparison adds 1 for a search and 0 for a cover request.
            n += url.find("/search?") != std::string::npos;
        }
        return n;
    }
    // The fallback's fetch completes, its completion runs, and so does a decode it asked for.
    void finishFetches()
    {
        // The wait comes first so that the completions are already on the main queue when it runs.
        // Decoding comes last because those completions hand the covers to the cover queue.
        model->waitForArtworkFetches();
        queue.runPending();
        decodeCovers();
    }
};

TEST_F(NowPlayingArtwork, RelayCoverIsDecodedOffTheMainThreadThenShownWithItsAccent)
{
    images.fixedImage = filled(200, 40, 40);
    feed(line("Song", relayCover()));
    // Nothing decoded on the way in: the bytes wait on the cover queue.
    EXPECT_EQ(images.decodeCalls, 0);
    EXPECT_FALSE(model->artwork());
    EXPECT_FALSE(model->artworkFromRelay());
    ASSERT_EQ(ports.covers.size(), 1u);

    decodeCovers();
    EXPECT_EQ(images.decodeCalls, 1);  // small enough to be shown as it is
    EXPECT_EQ(images.lastMaxDimension, NowPlaying::accentMaxDimension);
    EXPECT_EQ(model->artwork(), images.fixedImage);
    EXPECT_EQ(model->accent(), accentColor(images.fixedImage));
    EXPECT_TRUE(model->artworkFromRelay());

    // With its own cover the track asks nobody.
    queue.advance(2);
    // Two seconds is past the 0.8 s delay, so a search planned for this track would have started
    // by now.
    model->waitForArtworkFetches();
    EXPECT_TRUE(ports.http.requests().empty());
}

// A scaled-down picture's mean is a little off the whole one's: the accent comes from the whole cover.
TEST_F(NowPlayingArtwork, ALargeCoverIsShownScaledDownItsAccentTakenFromTheWholePicture)
{
    // Builds one row of equal pixels; width and red value are what set the two pictures apart.
    const auto sized = [](int width, std::uint8_t red) {
        Image image{width, 1, {}};
        for (int x = 0; x < width; ++x) {
            image.rgba.insert(image.rgba.end(), {red, 150, 100, 255});
        }
        return std::make_shared<const Image>(std::move(image));
    };
    const ImagePtr whole = sized(3000, 230);
    const ImagePtr shown = sized(NowPlaying::artworkMaxDimension, 232);
    std::vector<int> asked;
    // Plays a source 3000 pixels wide: a limit of 3000 or more gives the whole picture, a smaller
    // one the scaled copy. The test therefore relies on accentMaxDimension being at least 3000 and
    // artworkMaxDimension being less.
    images.imageAt = [&](int maxDimension) {
        asked.push_back(maxDimension);
        return maxDimension >= 3000 ? whole : shown;
    };
    feed(line("Song", relayCover()));
    decodeCovers();
    EXPECT_EQ(asked, (std::vector<int>{NowPlaying::accentMaxDimension, NowPlaying::artworkMaxDimension}));
    EXPECT_EQ(model->artwork(), shown);
    EXPECT_EQ(model->accent(), accentColor(whole));
    EXPECT_NE(accentColor(whole), accentColor(shown)) << "the two pictures must tint apart";
}

TEST_F(NowPlayingArtwork, TrackWithoutCoverGetsTheFallback08SecondsLaterWithTheLogLine)
{
    images.fixedImage = filled(30, 60, 120);
    serveSearch("Song", pictureBytes("found"));
    feed(line("Song"));
    // 0.79 s is just short of the delay; the 0.02 s added below make 0.81 s, just past it.
    queue.advance(0.79);
    model->waitForArtworkFetches();
    EXPECT_TRUE(ports.http.requests().empty());

    queue.advance(0.02);
    finishFetches();
    EXPECT_EQ(searches(), 1u);
    EXPECT_EQ(model->artwork(), images.fixedImage);
    EXPECT_EQ(model->accent(), accentColor(images.fixedImage));
    EXPECT_FALSE(model->artworkFromRelay());
    // The 13 bytes are the 8 of the picture signature plus the 5 of "found". Comparing the whole
    // log also rules out a second line.
    EXPECT_EQ(ports.log(), std::vector<std::string>{"Cover für „Song“ (mpv): aus iTunes-Suche, 13 Bytes"});
}

TEST_F(NowPlayingArtwork, RelayCoverWithinTheDelayMeansNoFetch)
{
    feed(line("Song"));
    queue.advance(0.3);
    feed(line("Song", relayCover()));
    decodeCovers();
    // The clock ends at 1.3 s, past the 0.8 s at which the first line's search was due.
    queue.advance(1);
    model->waitForArtworkFetches();
    EXPECT_TRUE(ports.http.requests().empty());
    EXPECT_TRUE(model->artworkFromRelay());
}

TEST_F(NowPlayingArtwork, ABackToAWithinTheDelayRunsOnlyTheLastRequest)
{
    serveSearch("A", pictureBytes("a"));
    feed(line("A"));
    queue.advance(0.3);
    feed(line("B"));
    queue.advance(0.3);
    feed(line("A"));
    // The lines came at 0, 0.3 and 0.6 s, so the clock now stands at 1.39 s. Searches counted from
    // the first two would have been due at 0.8 and 1.1 s; the last is due at 1.4 s.
    queue.advance(0.79);
    model->waitForArtworkFetches();
    EXPECT_TRUE(ports.http.requests().empty());
    queue.advance(0.02);
    finishFetches();
    queue.advance(2);
    finishFetches();
    EXPECT_EQ(ports.http.urls().front(), std::string(service) + "/search?term=Band%20A&entity=song&limit=1");
    EXPECT_EQ(searches(), 1u);
    EXPECT_TRUE(model->artwork());
}

TEST_F(NowPlayingArtwork, ResultsForATrackThatHasGoneAreDiscarded)
{
    // A fetch for A that completes after the change to B.
    serveSearch("A", pictureBytes("a"));
    // Holding the requests lets A's fetch begin but not finish until B is the current track.
    ports.http.holdRequests();
    feed(line("A"));
    queue.advance(0.81);
    feed(line("B"));
    ports.http.releaseRequests();
    model->waitForArtworkFetches();
    // Runs the main queue alone, because decodeCovers would empty the cover queue and hide a
    // wrongly queued cover from the next check.
    queue.runPending();
    EXPECT_EQ(ports.covers.size(), 0u) << "A's cover was handed on for decoding";
    EXPECT_FALSE(model->artwork());

    // A relay cover of B decoded after the change to C.
    feed(line("B", relayCover("b")));
    // B's cover is still waiting to be decoded here, so its result comes back for a track that is
    // no longer current.
    feed(line("C"));
    decodeCovers();
    EXPECT_FALSE(model->artwork());
    EXPECT_FALSE(model->artworkFromRelay());

    // A fallback fetch for C that completes after C's own relay cover came: the relay's stays.
    serveSearch("C", pictureBytes("c"));
    ports.http.holdRequests();
    queue.advance(0.81);
    const ImagePtr relayImage = filled(1, 2, 3);
    images.fixedImage = relayImage;
    feedDecoded(line("C", relayCover("c")));
    ASSERT_EQ(model->artwork(), relayImage);
    // From here on a decode would give a different picture, so a fallback cover that got through
    // would show in both image and accent.
    images.fixedImage = filled(9, 9, 9);
    ports.http.releaseRequests();
    model->waitForArtworkFetches();
    queue.runPending();
    EXPECT_EQ(ports.covers.size(), 0u);
    decodeCovers();
    EXPECT_EQ(model->artwork(), relayImage);
    EXPECT_EQ(model->accent(), accentColor(relayImage));
    EXPECT_TRUE(model->artworkFromRelay());
}

TEST_F(NowPlayingArtwork, TracksChangingFasterThanTheSearchAnswersAskOnlyForTheCurrentOne)
{
    // A search under way for the first track holds up every later fetch until it finishes.
    ports.http.holdRequests();
    // Each track lasts 2 s, long enough for its delay to run out, but T0's held search blocks the
    // later ones. T1 to T8 are replaced before their turn, and T0's cover is not fetched because
    // its track has gone, which leaves three requests.
    for (int track = 0; track < 10; ++track) {
        serveSearch("T" + std::to_string(track), pictureBytes(std::to_string(track)));
        feed(line("T" + std::to_string(track)));
        queue.advance(0.81);
        if (track == 0) {
            // The request comes from another thread. Without this wait T1 could replace T0 before
            // its search had gone out, and the expected list would not hold.
            while (ports.http.requests().empty()) {
                std::this_thread::yield();
            }
        }
        queue.advance(2 - 0.81);
    }
    ports.http.releaseRequests();
    finishFetches();
    EXPECT_EQ(ports.http.urls(), (std::vector<std::string>{std::string(service) + "/search?term=Band%20T0&entity=song&limit=1",
                                                           std::string(service) + "/search?term=Band%20T9&entity=song&limit=1",
                                                           std::string(service) + "/covers/T9/600x600bb.jpg"}));
    EXPECT_EQ(ports.log(), std::vector<std::string>{"Cover für „T9“ (mpv): aus iTunes-Suche, 9 Bytes"});
    EXPECT_TRUE(model->artwork());
}

TEST_F(NowPlayingArtwork, NothingFoundOrUndecodableClearsTheCoverAndTheAccent)
{
    struct Case {
        const char* name;
        std::optional<std::string> served;  // none: the search finds nothing
        const char* logTail;
    };
    const Case cases[] = {
        {"NothingFound", std::nullopt, "keins gefunden"},
        {"NoPicture", std::string("GIF89a-not-a-picture"), "aus iTunes-Suche, 20 Bytes"},
    };
    int track = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        images.fixedImage = filled(200, 40, 40);
        feedDecoded(line("Old" + std::to_string(track), relayCover()));
        ASSERT_TRUE(model->artwork());
        // The tint must not be white beforehand, or the white expected below would prove no reset.
        ASSERT_NE(model->accent(), Color::white());

        // The counter goes up here, so Old0 pairs with New0 and Old1 with New1, and each case runs
        // on fresh track names.
        const std::string title = "New" + std::to_string(track++);
        if (c.served) {
            serveSearch(title, *c.served);
        }
        feed(line(title));
        EXPECT_TRUE(model->artwork()) << "the old cover stays until the fallback decides";
        queue.advance(0.81);
        finishFetches();
        EXPECT_FALSE(model->artwork());
        EXPECT_EQ(model->accent(), Color::white());
        // The log tells what was fetched, not whether it could be decoded: the 20 bytes of text
        // count as found although the cover is cleared.
        EXPECT_EQ(ports.log().back(), "Cover für „" + title + "“ (mpv): " + c.logTail);
    }
}

TEST_F(NowPlayingArtwork, TheRequestNamesThePlayingApplicationOnlyWhenOneIsKnown)
{
    struct Case {
        std::int32_t pid;
        std::optional<RunningApplication> application;
        const char* shown;
    };
    const Case cases[] = {
        {4242, RunningApplication{"org.gnome.Rhythmbox3", "rhythmbox"}, "org.gnome.Rhythmbox3"},
        {4242, RunningApplication{"", "x"}, "?"},  // an application without an id
        {4242, std::nullopt, "?"},                 // no such application
        {0, RunningApplication{"mpv", "mpv"}, "?"},  // no process id
    };
    int n = 0;
    for (const Case& c : cases) {
        if (c.application) {
            // For the case with pid 0 the application is filed under 1, so one is running but the
            // line does not point to it.
            ports.applications.set(c.pid == 0 ? 1 : c.pid, *c.application);
        } else {
            ports.applications.remove(4242);
        }
        const std::string title = "T" + std::to_string(n++);
        // Built by hand because line() has a fixed pid. No search is served for these titles, so
        // each case ends in "keins gefunden".
        feed(R"({"title":")" + title + R"(","artist":"Band","pid":)" + std::to_string(c.pid) + "}");
        queue.advance(0.81);
        finishFetches();
        EXPECT_EQ(ports.log().back(), "Cover für „" + title + "“ (" + c.shown + "): keins gefunden") << title;
    }
}

}  // namespace
