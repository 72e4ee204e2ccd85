/*
 * Drives the cover lookup against a fake network, fake players, in-memory settings and a main
 * queue that runs only when told to. A fetch looks in the cache, then asks Spotify's published
 * address if the bundle id is Spotify's, then the iTunes search, whose answer leads to the cover
 * download. The work runs away from the test thread and its completion waits on the main queue, so
 * tests first wait until the fetcher is idle and then run the queue. The requested addresses and
 * the log lines show which route a fetch took.
 */
#include "Music/ArtworkFetcher.h"
#include "support/FakeHttpClient.h"
#include "support/ManualClock.h"
#include "support/MemorySettings.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace nolta;
using namespace nolta::testing;

namespace {

const std::string service = "https://itunes.apple.com";
// The term is artist, space, title. The ampersand has to become %26, or it would end the term and
// start another query parameter.
const std::string boxerSearch = service + "/search?term=Simon%20%26%20Garfunkel%20The%20Boxer&entity=song&limit=1";
const std::string boxerCover = "https://is1.example/a/600x600bb.jpg";
// Four marker bytes and 19 characters of text make the 23 bytes the log lines report; the Spotify
// cover below has 13. Changing either text changes the expected logs.
const std::string coverBytes = "\xFF\xD8\xFF\xE0 cover of The Boxer";  // begins like a JPEG file
const std::string spotifyCover = "GIF89aSpotify";

std::string searchAnswer(const std::string& artworkUrl100)
{
    return R"({"resultCount":1,"results":[{"trackName":"x","artworkUrl100":")" + artworkUrl100 + R"("}]})";
}

// The fetcher is declared last, so it is built after the fakes, the mutex and the log it uses, and
// destroyed before them. Moving it up would let its work reach members that are already gone.
struct ArtworkFetcherTest : ::testing::Test {
    ManualClock clock;
    ManualMainQueue queue{clock};
    FakeHttpClient http;
    FakePlayerArtworkAddress players;
    MemorySettings settings;
    std::mutex logMutex;
    std::vector<std::string> logLines;
    std::unique_ptr<ArtworkFetcher> fetcher = std::make_unique<ArtworkFetcher>(
        ArtworkFetcherPlatform{queue, http, players, settings, [this](const std::string& line) {
                                   // The fetcher may log from its own thread while the test thread
                                   // reads the lines through log(), so both sides take the mutex.
                                   std::lock_guard lock(logMutex);
                                   logLines.push_back(line);
                               }});

    // Without a bundle id the log shows a question mark in its place. The album is part of the
    // cache key but not of the search, so tests vary it to get past the cache.
    static ArtworkFetcher::Request boxer(std::optional<std::string> bundle = std::nullopt, std::string album = "Bridge")
    {
        return {std::move(bundle), "Simon & Garfunkel", "The Boxer", std::move(album)};
    }

    // Fetches and returns what the one completion received; fails unless exactly one completion ran, and
    // only once the main queue ran.
    CoverBytes fetch(const ArtworkFetcher::Request& request)
    {
        int completions = 0;
        CoverBytes received;
        fetcher->fetch(request, [&](CoverBytes bytes) {
            ++completions;
            received = std::move(bytes);
        });
        // Once the fetcher is idle the completion has been posted but not run, which is what makes
        // the count of 0 meaningful. Running the queue before returning also matters because the
        // completion writes to this method's local variables.
        fetcher->waitUntilIdle();
        EXPECT_EQ(completions, 0) << "completion ran off the main queue";
        queue.runPending();
        EXPECT_EQ(completions, 1);
        return received;
    }
    // The placeholder keeps a missing cover distinct from one with other bytes in a failure
    // message.
    std::string text(const CoverBytes& bytes) { return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>"; }
    std::vector<std::string> log()
    {
        std::lock_guard lock(logMutex);
        return logLines;
    }
};

TEST_F(ArtworkFetcherTest, SearchFindsTheCoverAt600PixelsAndLogsSourceAndByteCount)
{
    // The search answer names the 100 pixel cover, but only the 600 pixel address is served, so
    // the fetch succeeds only if the size in the address is rewritten.
    http.serve(boxerSearch, searchAnswer("https://is1.example/a/100x100bb.jpg"));
    http.serve(boxerCover, coverBytes);
    EXPECT_EQ(text(fetch(boxer())), coverBytes);
    EXPECT_EQ(http.urls(), (std::vector<std::string>{boxerSearch, boxerCover}));
    EXPECT_EQ(log(), std::vector<std::string>{"Cover für „The Boxer“ (?): aus iTunes-Suche, 23 Bytes"});
    for (const auto& request : http.requests()) {
        EXPECT_DOUBLE_EQ(request.requestTimeout, 6);
        EXPECT_DOUBLE_EQ(request.waitLimit, 7);
        EXPECT_EQ(request.maximumRedirects, 5);
        EXPECT_NE(request.cancelled, nullptr);
    }
    ASSERT_EQ(http.requests().size(), 2u);
    // 1 << 20 is 1,048,576 bytes, or 1 MiB; the cover may be sixteen times that. The size check
    // above stops the test before these indexes could run past the end.
    EXPECT_EQ(http.requests()[0].maximumBodySize, 1u << 20);  // the search answer
    EXPECT_EQ(http.requests()[1].maximumBodySize, 16u << 20);  // the cover
}

// A usable answer whose deepest array is `depth` levels down, counting the answer's own object.
std::string nestedAnswer(int depth)
{
    // The outer object is level 1, so a depth of 64 needs 63 opening and 63 closing brackets.
    const auto inner = static_cast<std::size_t>(depth - 1);
    return R"({"results":[{"artworkUrl100":"https://is1.example/a/100x100bb.jpg"}],"deep":)" + std::string(inner, '[') +
           std::string(inner, ']') + "}";
}

// A usable answer padded with spaces to `size` bytes.
std::string paddedAnswer(std::size_t size)
{
    // JSON allows whitespace after the value, so the padding changes the size and nothing else.
    // The size must be at least that of the bare answer, or the unsigned subtraction wraps around.
    std::string answer = searchAnswer("https://is1.example/a/100x100bb.jpg");
    return answer + std::string(size - answer.size(), ' ');
}

struct SearchCase {
    const char* name;
    std::string body;
    int status;
    bool found;
};

void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << c.name;
}

// Joins the fixture with a parameter, so each case gets its own fetcher, empty cache and empty
// log.
struct SearchAnswers : ArtworkFetcherTest, ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchAnswers, OnlyAFirstResultWithATextArtworkUrl100GivesACover)
{
    http.serve(boxerSearch, GetParam().body, GetParam().status);
    http.serve(boxerCover, coverBytes);
    // This is the address with both occurrences replaced. Replacing only the first or the last
    // would ask for one that is not served, and the case would find nothing.
    http.serve("https://is1.example/a/600x600bb/600x600bb.jpg", coverBytes);
    const auto bytes = fetch(boxer());
    EXPECT_EQ(bytes != nullptr, GetParam().found);
    // Stops the test here if there is no line, since the next check reads the first one.
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0], GetParam().found ? "Cover für „The Boxer“ (?): aus iTunes-Suche, 23 Bytes"
                                         : "Cover für „The Boxer“ (?): keins gefunden");
}

// Both limits are tested on each side: 64 levels pass and 65 fail, 1,048,576 bytes pass and one
// more fails. The bodies made of brackets alone put the depth limit and the size limit under far
// heavier load.
INSTANTIATE_TEST_SUITE_P(
    Variants, SearchAnswers,
    ::testing::Values(
        SearchCase{"EveryOccurrenceOf100x100bbIsReplaced",
                   searchAnswer("https://is1.example/a/100x100bb/100x100bb.jpg"), 200, true},
        SearchCase{"OnlyTheFirstResultCounts",
                   R"({"results":[{"artworkUrl100":"https://is1.example/a/100x100bb.jpg"},{"artworkUrl100":"x"}]})",
                   200, true},
        SearchCase{"NoResults", R"({"resultCount":0,"results":[]})", 200, false},
        SearchCase{"ResultsNotAnArray", R"({"results":{"artworkUrl100":"https://is1.example/a/100x100bb.jpg"}})",
                   200, false},
        SearchCase{"FirstResultNotAnObject", R"({"results":["https://is1.example/a/100x100bb.jpg"]})", 200, false},
        SearchCase{"ResultWithoutArtworkUrl100", R"({"results":[{"artworkUrl60":"https://is1.example/a/60.jpg"}]})",
                   200, false},
        SearchCase{"ArtworkUrl100NotAText", R"({"results":[{"artworkUrl100":100}]})", 200, false},
        SearchCase{"TopLevelArray", R"([{"results":[]}])", 200, false},
        SearchCase{"NotJson", "<html><body>Service unavailable</body></html>", 200, false},
        SearchCase{"TruncatedJson", R"({"results":[{"artworkUrl100":"https://is1.ex)", 200, false},
        SearchCase{"Status404EvenWithAUsableBody", searchAnswer("https://is1.example/a/100x100bb.jpg"), 404, false},
        SearchCase{"Nested64Deep", nestedAnswer(64), 200, true},
        SearchCase{"Nested65Deep", nestedAnswer(65), 200, false},
        SearchCase{"OneMiB", paddedAnswer(1u << 20), 200, true},
        SearchCase{"LargerThanOneMiB", paddedAnswer((1u << 20) + 1), 200, false},
        SearchCase{"OneMiBOfOpeningBrackets", std::string(1u << 20, '['), 200, false},
        SearchCase{"SixteenMiBOfOpeningBrackets", std::string(16u << 20, '['), 200, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArtworkFetcherTest, CoverDownloadThatFailsOrIsEmptyFindsNothing)
{
    http.serve(boxerSearch, searchAnswer("https://is1.example/a/100x100bb.jpg"));
    http.serve(boxerCover, "not here", 404);
    EXPECT_EQ(fetch(boxer()), nullptr);
    // Serving the same address again replaces the 404, so the second fetch meets an empty body
    // instead of an error status.
    http.serve(boxerCover, "");  // 200 without a body
    EXPECT_EQ(fetch(boxer()), nullptr);
    EXPECT_EQ(log(), std::vector<std::string>(2, "Cover für „The Boxer“ (?): keins gefunden"));
    EXPECT_EQ(http.urls().size(), 4u);  // nothing cached: the second fetch asked again
}

TEST_F(ArtworkFetcherTest, SearchTermIsArtistThenTitlePercentEncodedWithoutTheAlbum)
{
    // Calls the address builder directly, with no request made. The album is passed in each time
    // to show that it never turns up in the result.
    const auto address = [](std::string artist, std::string title) {
        return ArtworkFetcher::searchAddress("http://127.0.0.1:8080", {std::nullopt, artist, title, "Album"});
    };
    // Encoding works on UTF-8 bytes, so the single letter ö becomes the two escapes %C3%B6.
    EXPECT_EQ(address("Björk", "Jóga"),
              "http://127.0.0.1:8080/search?term=Bj%C3%B6rk%20J%C3%B3ga&entity=song&limit=1");
    // With one part empty the term has no leading or trailing space. With both empty there is no
    // address at all.
    EXPECT_EQ(address("", "a+b=c?/#"), "http://127.0.0.1:8080/search?term=a%2Bb%3Dc%3F%2F%23&entity=song&limit=1");
    EXPECT_EQ(address("Artist-1.0_~", ""), "http://127.0.0.1:8080/search?term=Artist-1.0_~&entity=song&limit=1");
    EXPECT_EQ(address("", ""), std::nullopt);
    // A slash at the end of the service address must not be doubled before the search path.
    EXPECT_EQ(ArtworkFetcher::searchAddress("http://h/", {std::nullopt, "a", "", ""}),
              "http://h/search?term=a&entity=song&limit=1");
}

TEST_F(ArtworkFetcherTest, SearchServiceIsTheArtworkSearchUrlSettingReadWhenTheFetchIsAsked)
{
    settings.stored["artworkSearchURL"] = "http://127.0.0.1:9/";
    // Nothing is served in this test, so each fetch ends after its search and leaves exactly one
    // address to compare.
    fetch(boxer());
    settings.stored["artworkSearchURL"] = "";  // an empty setting is no setting
    fetch(boxer("x", "Other album"));
    EXPECT_EQ(http.urls(),
              (std::vector<std::string>{"http://127.0.0.1:9/search?term=Simon%20%26%20Garfunkel%20The%20Boxer&entity=song&limit=1",
                                        boxerSearch}));
}

TEST_F(ArtworkFetcherTest, EmptyArtistAndTitleAskNobodyAndFindNothing)
{
    // The helper still demands one completion, so a fetch with nothing to search for must answer
    // its caller and write its log line.
    EXPECT_EQ(fetch({std::nullopt, "", "", "Some album"}), nullptr);
    EXPECT_TRUE(http.requests().empty());
    EXPECT_EQ(log(), std::vector<std::string>{"Cover für „“ (?): keins gefunden"});
}

struct SpotifyCase {
    const char* name;
    std::optional<std::string> published;
    bool spotifyServes;  // the published address answers with the Spotify cover
    std::vector<std::string> expectedUrls;
    // Points into one of the two log strings defined below; they live at namespace scope and so
    // outlast the cases.
    const char* expectedLog;
};

void PrintTo(const SpotifyCase& c, std::ostream* os)
{
    *os << c.name;
}

struct SpotifySource : ArtworkFetcherTest, ::testing::WithParamInterface<SpotifyCase> {};

TEST_P(SpotifySource, OnlyAnHttpsAddressIsDownloadedElseTheSearchRuns)
{
    const auto& c = GetParam();
    // Without a published address the fake has no entry for Spotify, which covers both a missing
    // player and a player without a cover.
    if (c.published) {
        players.addresses["com.spotify.client"] = *c.published;
    }
    // The https address is served in the plain http case too, so a fetcher that upgraded the
    // address instead of refusing it would show up in the requested addresses.
    if (c.spotifyServes) {
        http.serve("https://i.scdn.co/image/ab67", spotifyCover);
    }
    http.serve(boxerSearch, searchAnswer("https://is1.example/a/100x100bb.jpg"));
    http.serve(boxerCover, coverBytes);
    const auto bytes = fetch(boxer("com.spotify.client"));
    EXPECT_EQ(http.urls(), c.expectedUrls);
    EXPECT_EQ(log(), std::vector<std::string>{c.expectedLog});
    // The source is read from the expected log. The search is case-sensitive: "aus Spotify"
    // matches, while the bundle id com.spotify.client in the other line does not.
    EXPECT_EQ(text(bytes), std::string(c.expectedLog).find("Spotify") != std::string::npos ? spotifyCover : coverBytes);
}

const std::string spotifyLog = "Cover für „The Boxer“ (com.spotify.client): aus Spotify, 13 Bytes";
const std::string searchLog = "Cover für „The Boxer“ (com.spotify.client): aus iTunes-Suche, 23 Bytes";

// An address that is refused leaves no trace in the requests, whereas an https address that fails
// is listed first and followed by the search and its cover.
INSTANTIATE_TEST_SUITE_P(
    Addresses, SpotifySource,
    ::testing::Values(
        SpotifyCase{"HttpsIsDownloaded", "https://i.scdn.co/image/ab67", true, {"https://i.scdn.co/image/ab67"},
                    spotifyLog.c_str()},
        SpotifyCase{"SurroundingWhitespaceIsTrimmed", "  https://i.scdn.co/image/ab67\n", true,
                    {"https://i.scdn.co/image/ab67"}, spotifyLog.c_str()},
        SpotifyCase{"HttpIsRefused", "http://i.scdn.co/image/ab67", true, {boxerSearch, boxerCover}, searchLog.c_str()},
        SpotifyCase{"LocalFileIsRefused", "file:///tmp/cover.png", false, {boxerSearch, boxerCover}, searchLog.c_str()},
        SpotifyCase{"NoPlayerOrNoAddress", std::nullopt, false, {boxerSearch, boxerCover}, searchLog.c_str()},
        SpotifyCase{"HttpsThatFails", "https://i.scdn.co/image/ab67", false,
                    {"https://i.scdn.co/image/ab67", boxerSearch, boxerCover}, searchLog.c_str()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArtworkFetcherTest, OtherBundleIdsGoStraightToTheSearch)
{
    players.addresses["com.spotify.client"] = "https://i.scdn.co/image/ab67";  // another player's cover
    http.serve(boxerSearch, searchAnswer("https://is1.example/a/100x100bb.jpg"));
    http.serve(boxerCover, coverBytes);
    fetch(boxer("com.apple.Music"));
    // The other album gives a different cache key; with the same one this fetch would be answered
    // from memory and add neither requests nor a log line.
    fetch(boxer("mpv", "Live"));
    EXPECT_EQ(http.urls(), (std::vector<std::string>{boxerSearch, boxerCover, boxerSearch, boxerCover}));
    EXPECT_EQ(log(), (std::vector<std::string>{"Cover für „The Boxer“ (com.apple.Music): aus iTunes-Suche, 23 Bytes",
                                               "Cover für „The Boxer“ (mpv): aus iTunes-Suche, 23 Bytes"}));
}

TEST_F(ArtworkFetcherTest, FoundCoverIsServedFromTheCacheWithoutALogLineButAnotherAlbumIsFetched)
{
    http.serve(boxerSearch, searchAnswer("https://is1.example/a/100x100bb.jpg"));
    http.serve(boxerCover, coverBytes);
    const auto first = fetch(boxer());
    const auto again = fetch(boxer("com.spotify.client"));  // the key has no bundle id
    EXPECT_EQ(again, first);
    EXPECT_EQ(http.urls().size(), 2u);
    EXPECT_EQ(log().size(), 1u);

    // The album is not in the search term, so the same two served addresses answer again and the
    // count rises from 2 to 4.
    EXPECT_EQ(text(fetch(boxer(std::nullopt, "Live in Central Park"))), coverBytes);
    EXPECT_EQ(http.urls().size(), 4u);
    EXPECT_EQ(log().size(), 2u);
    EXPECT_EQ(ArtworkFetcher::cacheKey(boxer(std::nullopt, "Bridge")), "Simon & Garfunkel|Bridge|The Boxer");
}

TEST_F(ArtworkFetcherTest, OnlyTheNewestFetchReachesTheNetworkAndEachCompletesOnceInOrder)
{
    for (const char* title : {"A", "B", "C", "D"}) {
        http.serve(service + "/search?term=Band%20" + title + "&entity=song&limit=1",
                   searchAnswer(std::string("https://is1.example/") + title + "/100x100bb.jpg"));
        http.serve(std::string("https://is1.example/") + title + "/600x600bb.jpg", coverBytes);
    }
    http.holdRequests();
    std::vector<std::string> order;
    // The title is captured by value because the completion runs long after this call has
    // returned. A plus marks a cover, a minus none.
    const auto ask = [&](const char* title) {
        fetcher->fetch({std::nullopt, "Band", title, "LP"}, [&order, title](CoverBytes bytes) {
            order.push_back(std::string(title) + (bytes ? "+" : "-"));
        });
    };
    ask("A");
    // Without this wait A could already be outdated before its search began, and that search would
    // be missing from the expected addresses.
    while (http.requests().empty()) {
        std::this_thread::yield();  // A's search is under way
    }
    for (const char* title : {"B", "C", "D"}) {
        ask(title);
    }
    // By now D is the newest, so A's held search ends in a fetch that is out of date.
    http.releaseRequests();
    fetcher->waitUntilIdle();
    queue.runPending();
    // A's search finished, but not its cover; B and C asked nobody.
    EXPECT_EQ(order, (std::vector<std::string>{"A-", "B-", "C-", "D+"}));
    EXPECT_EQ(http.urls(), (std::vector<std::string>{service + "/search?term=Band%20A&entity=song&limit=1",
                                                     service + "/search?term=Band%20D&entity=song&limit=1",
                                                     "https://is1.example/D/600x600bb.jpg"}));
    EXPECT_EQ(log(), std::vector<std::string>{"Cover für „D“ (?): aus iTunes-Suche, 23 Bytes"});

    // Cancelled, the newest is stale as well; a cover found before is still served.
    http.holdRequests();
    // A found nothing in the first round and was not cached, so it searches again as the fourth
    // request. D was cached, so it can complete with its cover even after everything is cancelled.
    ask("A");
    while (http.requests().size() < 4) {
        std::this_thread::yield();
    }
    ask("D");
    fetcher->cancelAll();
    http.releaseRequests();
    fetcher->waitUntilIdle();
    queue.runPending();
    EXPECT_EQ(order, (std::vector<std::string>{"A-", "B-", "C-", "D+", "A-", "D+"}));
    EXPECT_EQ(http.urls().size(), 4u);
    // Still one line: neither the outdated A nor the D taken from the cache adds to the log.
    EXPECT_EQ(log().size(), 1u);
}

TEST_F(ArtworkFetcherTest, DestroyingTheFetcherEndsAHangingDownloadAndCompletesEveryQueuedFetchWithNone)
{
    http.hangUntilCancelled();
    std::vector<CoverBytes> results;
    for (const char* album : {"A", "B", "C"}) {
        fetcher->fetch(boxer(std::nullopt, album), [&results](CoverBytes bytes) { results.push_back(bytes); });
    }
    // Makes sure a request is hanging before the fetcher goes, so that its destructor has
    // something to cancel.
    while (http.requests().empty()) {
        std::this_thread::yield();
    }
    fetcher.reset();  // returns: the hanging request was cancelled, the queued ones skipped
    // The completions were posted to the queue, which outlives the fetcher, so they can still run
    // after it is gone.
    queue.runPending();
    EXPECT_EQ(results, std::vector<CoverBytes>(3, nullptr));
    EXPECT_EQ(http.requests().size(), 1u);
    EXPECT_TRUE(log().empty());
}

struct CoverCase {
    const char* name;
    std::string bytes;
    bool found;
};

void PrintTo(const CoverCase& c, std::ostream* os)
{
    *os << c.name;
}

struct CoverKinds : ArtworkFetcherTest, ::testing::WithParamInterface<CoverCase> {};

// The second fetch shows what was cached. A found cover needs no more requests and no second log
// line, giving 2 addresses and 1 line; a rejected body goes through the whole search again, giving
// 4 and 2.
TEST_P(CoverKinds, OnlyBytesThatBeginLikeAnImageAreACoverAndOnlyThoseAreCached)
{
    http.serve(boxerSearch, searchAnswer("https://is1.example/a/100x100bb.jpg"));
    http.serve(boxerCover, GetParam().bytes);
    const auto expectedLog = GetParam().found ? "Cover für „The Boxer“ (?): aus iTunes-Suche, " +
                                                    std::to_string(GetParam().bytes.size()) + " Bytes"
                                              : std::string("Cover für „The Boxer“ (?): keins gefunden");
    EXPECT_EQ(text(fetch(boxer())), GetParam().found ? GetParam().bytes : "<none>");
    fetch(boxer());
    EXPECT_EQ(http.urls().size(), GetParam().found ? 2u : 4u);
    EXPECT_EQ(log(), std::vector<std::string>(GetParam().found ? 1 : 2, expectedLog));
}

// The WebP bytes contain zeros, so the string is given its length: 4 for RIFF, 4 for the size
// field and 8 for the rest make 16. Without it the text would end at the first zero. The cut PNG
// shows that its first four bytes are not enough.
INSTANTIATE_TEST_SUITE_P(
    Bodies, CoverKinds,
    ::testing::Values(CoverCase{"Png", "\x89PNG\r\n\x1a\nIHDR", true},
                      CoverCase{"WebP", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), true},
                      CoverCase{"HtmlPage", "<!doctype html><html><body>Not found</body></html>", false},
                      CoverCase{"Svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="600"/>)", false},
                      CoverCase{"CutShortPng", "\x89PNG", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArtworkFetcherTest, ACoverSpotifyPublishesThatIsNoImageLeavesItToTheSearch)
{
    players.addresses["com.spotify.client"] = "https://i.scdn.co/image/ab67";
    // The status is a success here, so only the content can turn this answer away.
    http.serve("https://i.scdn.co/image/ab67", "<html>Sign in</html>");
    http.serve(boxerSearch, searchAnswer("https://is1.example/a/100x100bb.jpg"));
    http.serve(boxerCover, coverBytes);
    EXPECT_EQ(text(fetch(boxer("com.spotify.client"))), coverBytes);
    EXPECT_EQ(log(), std::vector<std::string>{searchLog});
}

TEST_F(ArtworkFetcherTest, SearchAnswerReaderStopsAtItsBoundsWhateverTheFetch)
{
    // Called without a request, so the limits must hold in the reader itself and not just in the
    // body size set for the download.
    EXPECT_EQ(ArtworkFetcher::coverAddress(paddedAnswer(1u << 20)), "https://is1.example/a/600x600bb.jpg");
    EXPECT_EQ(ArtworkFetcher::coverAddress(paddedAnswer((1u << 20) + 1)), std::nullopt);
    EXPECT_EQ(ArtworkFetcher::coverAddress(nestedAnswer(64)), "https://is1.example/a/600x600bb.jpg");
    EXPECT_EQ(ArtworkFetcher::coverAddress(nestedAnswer(65)), std::nullopt);
    // Nests objects instead of arrays. The outer object and 100 inner ones make 101 levels, hence
    // 101 closing braces, and the value 1 completes the JSON, so only the depth can be the reason
    // for refusing it.
    std::string objects = R"({"results":[{"artworkUrl100":"x"}],"deep":)";
    for (int i = 0; i < 100; ++i) {
        objects += R"({"a":)";
    }
    EXPECT_EQ(ArtworkFetcher::coverAddress(objects + "1" + std::string(101, '}')), std::nullopt);
}

struct CacheBound {
    const char* name;
    std::size_t covers;
    std::size_t coverSize;
    std::size_t kept;  // the most recently used covers still served from memory
};

void PrintTo(const CacheBound& c, std::ostream* os)
{
    *os << c.name;
}

struct CacheBounds : ArtworkFetcherTest, ::testing::WithParamInterface<CacheBound> {};

TEST_P(CacheBounds, TheLeastRecentlyUsedCoverGoesFirst)
{
    const auto& c = GetParam();
    // Only the album differs between requests. Each has its own cache key, yet all share one
    // search address and one cover address.
    const auto request = [](std::size_t i) { return ArtworkFetcher::Request{std::nullopt, "Band", "Song", std::to_string(i)}; };
    const std::string search = service + "/search?term=Band%20Song&entity=song&limit=1";
    http.serve(search, searchAnswer("https://is1.example/a/100x100bb.jpg"));
    std::string cover = coverBytes;
    // Padding at the end keeps the JPEG beginning, without which the cover would be rejected and
    // never cached.
    cover.resize(c.coverSize, 'x');
    http.serve(boxerCover, cover);

    fetch(request(0));
    for (std::size_t i = 1; i < c.covers; ++i) {
        fetch(request(i));
        fetch(request(0));  // used again: it stays
    }
    // Each cover cost one search and one download, so 70 covers give 140 requests. Any more would
    // mean that cover 0 had been dropped despite its constant use.
    ASSERT_EQ(http.urls().size(), 2 * c.covers);

    // Newest first: the kept ones come from memory, the next older one was let go.
    for (std::size_t i = c.covers - 1; i > c.covers - c.kept; --i) {
        EXPECT_TRUE(fetch(request(i))) << i;
    }
    EXPECT_EQ(http.urls().size(), 2 * c.covers);
    EXPECT_TRUE(fetch(request(c.covers - c.kept)));
    EXPECT_EQ(http.urls().size(), 2 * c.covers + 2) << "the cover let go came from memory";
}

// Each case reaches one limit only: 70 covers of 100 bytes are far below 64 MiB, and 6 covers are
// far below 64.
INSTANTIATE_TEST_SUITE_P(
    Limits, CacheBounds,
    ::testing::Values(CacheBound{"SixtyFourCovers", 70, 100, 64},
                      CacheBound{"SixtyFourMiB", 6, 13u << 20, 4}),  // four of 13 MiB fit in 64 MiB, five do not
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
