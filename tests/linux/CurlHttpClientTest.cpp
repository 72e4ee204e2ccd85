/*
 * Runs the curl HTTP client against a small server on the loopback interface, whose answers come
 * from the function route or, in the last test, from a lambda. A table of paths settles when a
 * download gives its body and when it gives none; separate tests cover a closed port, addresses
 * that are not HTTP, and cancelling from another thread. The last test puts the client under a
 * real ArtworkFetcher and steers it through a search and a picture download. The requests built
 * here take their limits from ArtworkFetcher's constants, so the bounds tested are the ones it
 * declares.
 */
#include "platform/linux/curl/CurlHttpClient.h"

#include "LoopbackHttpServer.h"
#include "Music/ArtworkFetcher.h"
#include "platform/PlayerArtworkAddress.h"
#include "support/ManualClock.h"
#include "support/MemorySettings.h"

#include <gtest/gtest.h>

using namespace nolta;
using namespace nolta::testing;

namespace {

constexpr std::size_t limit = ArtworkFetcher::maximumDownloadSize;

LoopbackHttpServer::Answer route(const std::string& path)
{
    using Answer = LoopbackHttpServer::Answer;
    if (path == "/ok") return {200, "hello", {}};
    if (path == "/empty") return {200, "", {}};
    if (path == "/missing") return {404, "<html>no such cover</html>", {}};
    if (path.starts_with("/redirect/")) {
        // The digits after the ten characters of "/redirect/" count the hops left: "/redirect/2"
        // leads to "/redirect/1", then to "/redirect/0", which answers 200. So "/redirect/5" costs
        // exactly five redirects.
        const int left = std::stoi(path.substr(10));
        if (left == 0) return {200, "arrived", {}};
        return {302, "", {{"Location", "/redirect/" + std::to_string(left - 1)}}};
    }
    if (path == "/loop") return {301, "", {{"Location", "/loop"}}};
    if (path == "/to-file") return {302, "", {{"Location", "file:///etc/hostname"}}};
    if (path == "/exactly-the-limit") return {200, std::string(limit, 'b'), {}};
    if (path == "/over-the-limit") return {200, std::string(limit + 1, 'b'), {}};
    // A chunked answer announces no length, so the client cannot refuse it up front and has to
    // count the bytes as they arrive.
    if (path == "/over-the-limit-chunked") {
        Answer a{200, std::string(limit + 1, 'b'), {}};
        a.chunked = true;
        return a;
    }
    if (path == "/trickle") {
        Answer a{200, "", {}};
        a.trickle = true;
        return a;
    }
    return {404, "", {}};
}

// The last field is the cancel flag; null means that nothing can cancel the request. Tests that
// need another limit or a flag change the returned value.
HttpRequest request(std::string url)
{
    return {std::move(url), ArtworkFetcher::requestTimeout, ArtworkFetcher::waitLimit, ArtworkFetcher::maximumRedirects,
            limit, nullptr};
}

struct DownloadCase {
    const char* name;
    const char* path;
    // None and an empty text are different results: a 200 without a body must give a value of size
    // 0, not none.
    std::optional<std::string> body;  // what comes back; only its size is compared for large bodies
};

// GoogleTest finds this by argument-dependent lookup and names the case in a failure; otherwise it
// would print the struct as raw bytes.
void PrintTo(const DownloadCase& c, std::ostream* os)
{
    *os << c.name;
}

class CurlDownloads : public ::testing::TestWithParam<DownloadCase> {};

TEST_P(CurlDownloads, OnlyAFinalStatus200WithinTheBoundsGivesTheBody)
{
    LoopbackHttpServer server(route);
    CurlHttpClient client;
    const auto body = client.get(request(server.url(GetParam().path)));
    // Presence is compared first, and fatally, so the reads of both bodies below only happen when
    // both exist.
    ASSERT_EQ(body.has_value(), GetParam().body.has_value());
    if (body) {
        EXPECT_EQ(body->size(), GetParam().body->size());
        // Only the first 64 bytes are compared, so a failure does not print 16 MiB. The minimum
        // keeps the range inside short bodies: "hello" gives 5 bytes, an empty body 0.
        EXPECT_EQ(std::string(body->begin(), body->begin() + std::min<std::size_t>(body->size(), 64)),
                  GetParam().body->substr(0, 64));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loopback, CurlDownloads,
    ::testing::Values(DownloadCase{"Status200", "/ok", "hello"},
                      DownloadCase{"Status200WithoutABody", "/empty", ""},
                      DownloadCase{"Status404WithABody", "/missing", std::nullopt},
                      DownloadCase{"FiveRedirectsAreFollowed", "/redirect/5", "arrived"},
                      DownloadCase{"SixRedirectsAreTooMany", "/redirect/6", std::nullopt},
                      DownloadCase{"RedirectLoop", "/loop", std::nullopt},
                      DownloadCase{"RedirectToALocalFileIsRefused", "/to-file", std::nullopt},
                      DownloadCase{"BodyOfExactly16MiB", "/exactly-the-limit", std::string(limit, 'b')},
                      DownloadCase{"BodyOverTheLimitAnnouncedByItsLength", "/over-the-limit", std::nullopt},
                      DownloadCase{"BodyOverTheLimitInChunks", "/over-the-limit-chunked", std::nullopt},
                      // One byte a second never idles long enough for the request time-out; the wait
                      // limit ends it.
                      DownloadCase{"ServerTricklingOneByteASecond", "/trickle", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CurlHttpClient, NothingListeningOrNotHttpGivesNone)
{
    int closedPort;
    {
        // The server lives only in this inner scope, so the request below goes to a port that was
        // in use a moment ago but whose server is gone.
        LoopbackHttpServer server(route);
        closedPort = server.port();
    }
    CurlHttpClient client;
    EXPECT_EQ(client.get(request("http://127.0.0.1:" + std::to_string(closedPort) + "/ok")), std::nullopt);
    EXPECT_EQ(client.get(request("file:///etc/hostname")), std::nullopt);
    EXPECT_EQ(client.get(request("not a url")), std::nullopt);
}

TEST(CurlHttpClient, CancellingEndsARequestUnderWay)
{
    LoopbackHttpServer server(route);
    CurlHttpClient client;
    // Atomic because the canceller thread sets it while the client reads it on the test's thread.
    std::atomic<bool> cancelled{false};
    auto trickle = request(server.url("/trickle"));
    trickle.waitLimit = 600;  // only the cancel can end it within the test's time-out
    trickle.cancelled = &cancelled;
    std::thread canceller([&] {
        // Waits until the server has noted a path, so the cancel meets a request that is under way
        // and not one that has yet to start.
        while (server.paths().empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        cancelled = true;
    });
    EXPECT_EQ(client.get(trickle), std::nullopt);
    canceller.join();
    // The same client must still work after a cancelled request. A none becomes an empty vector,
    // so it fails the comparison with the 5 bytes of "hello" instead of being dereferenced.
    EXPECT_EQ(client.get(request(server.url("/ok"))).value_or(std::vector<std::uint8_t>{}).size(), 5u);
    auto again = request(server.url("/ok"));
    again.cancelled = &cancelled;
    EXPECT_EQ(client.get(again), std::nullopt);  // cancelled before it starts: nothing is asked
    // The trickle and one "/ok" make two; the request cancelled beforehand never reached the
    // server.
    EXPECT_EQ(server.paths().size(), 2u);
}

// No player publishes a cover here: the fetches below carry no bundle id.
struct NoPlayers final : PlayerArtworkAddress {
    std::optional<std::string> artworkAddress(const std::string&) override { return std::nullopt; }
};

TEST(CurlHttpClient, FetcherFindsASearchedCoverOverHttpAndNothingBehindABodyThatIsNotJson)
{
    // The search answer must contain the server's own address, which exists only once the server
    // does. The handler therefore captures this pointer by reference, and it must be set before
    // the first request.
    LoopbackHttpServer* self = nullptr;
    LoopbackHttpServer server([&self](const std::string& path) -> LoopbackHttpServer::Answer {
        if (path == "/search?term=Nina%20Simone%20Sinnerman&entity=song&limit=1") {
            return {200, R"({"resultCount":1,"results":[{"artworkUrl100":")" + self->url("/art/100x100bb.jpg") + R"("}]})", {}};
        }
        // Status 200 lets this body through the client, so it is the reading of the JSON that has
        // to turn it down.
        if (path == "/search?term=Nina%20Simone%20Feeling%20Good&entity=song&limit=1") {
            return {200, "<!doctype html><p>rate limited</p>", {}};
        }
        // The search names a 100x100 picture, but only the 600x600 path has one: the cover arrives
        // only if the fetcher changes the size in the address.
        if (path == "/art/600x600bb.jpg") return {200, "\xFF\xD8\xFF\xE0JFIF", {}};
        return {404, "", {}};
    });
    self = &server;
    ManualClock clock;
    ManualMainQueue queue{clock};
    CurlHttpClient http;
    NoPlayers players;
    MemorySettings settings;
    settings.stored["artworkSearchURL"] = server.url("");
    std::vector<std::string> log;
    std::mutex logMutex;
    ArtworkFetcher fetcher({queue, http, players, settings, [&](const std::string& line) {
                                std::lock_guard lock(logMutex);
                                log.push_back(line);
                            }});
    std::vector<std::string> covers;
    for (const char* title : {"Sinnerman", "Feeling Good"}) {
        fetcher.fetch({std::nullopt, "Nina Simone", title, "Pastel Blues"},
                      [&](CoverBytes bytes) { covers.push_back(bytes ? std::string(bytes->begin(), bytes->end()) : "-"); });
        fetcher.waitUntilIdle();  // a later fetch would make this one stale
    }
    // Runs what was posted to the manual main queue, so both callbacks have added their result
    // before the comparison.
    queue.runPending();
    EXPECT_EQ(covers, (std::vector<std::string>{"\xFF\xD8\xFF\xE0JFIF", "-"}));
    EXPECT_EQ(log, (std::vector<std::string>{"Cover für „Sinnerman“ (?): aus iTunes-Suche, 8 Bytes",
                                             "Cover für „Feeling Good“ (?): keins gefunden"}));
}

}  // namespace
