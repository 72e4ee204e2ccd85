#pragma once

#include "base/MainQueue.h"
#include "base/SerialQueue.h"
#include "platform/HttpClient.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nolta {

class Settings;
class PlayerArtworkAddress;

// Encoded cover bytes, shared between the cache and its users; null is none.
using CoverBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// The services the fetcher reaches. `settings` is read on the thread that calls fetch; `log` defaults to
// the file log.
struct ArtworkFetcherPlatform {
    MainQueue& mainQueue;
    HttpClient& http;
    PlayerArtworkAddress& players;
    const Settings& settings;
    std::function<void(const std::string&)> log;
};

// Finds covers for tracks that came without one: from the playing application where it publishes one,
// else from the web search. Fetches run one at a time on their own queue, and only the newest reaches the
// network: it is the current track's. Found covers (bytes that begin like an image) stay cached by artist,
// album and title, the most recently used 64 or 64 MiB.
class ArtworkFetcher {
public:
    struct Request {
        std::optional<std::string> bundleID;
        std::string artist;
        std::string title;
        std::string album;
    };

    static constexpr const char* queueLabel = "de.vexa.nolta.artwork";
    static constexpr const char* searchAddressKey = "artworkSearchURL";
    static constexpr const char* defaultSearchAddress = "https://itunes.apple.com";
    static constexpr const char* spotifyBundleID = "com.spotify.client";
    static constexpr const char* musicBundleID = "com.apple.Music";
    static constexpr double requestTimeout = 6;  // seconds
    static constexpr double waitLimit = 7;       // seconds
    static constexpr int maximumRedirects = 5;
    static constexpr std::size_t maximumDownloadSize = 16u << 20;
    static constexpr std::size_t maximumSearchAnswerSize = 1u << 20;
    static constexpr int maximumSearchAnswerDepth = 64;  // nested arrays and objects
    static constexpr std::size_t maximumCachedCovers = 64;
    static constexpr std::size_t maximumCachedBytes = 64u << 20;

    explicit ArtworkFetcher(ArtworkFetcherPlatform platform);
    // Fetches still queued give up at once and a download under way soon; each still completes, with none.
    ~ArtworkFetcher();

    ArtworkFetcher(const ArtworkFetcher&) = delete;
    ArtworkFetcher& operator=(const ArtworkFetcher&) = delete;

    // Returns at once. `completion` runs exactly once, on the main queue, with the cover or none. Every
    // fetch asked before becomes stale: from then on it sends no request, and completes with none unless its
    // cover is cached (a request already under way still finishes).
    void fetch(Request request, std::function<void(CoverBytes)> completion);
    // Makes every fetch asked so far stale, for when no track wants a cover any more.
    void cancelAll();

    // Blocks until every fetch requested so far has posted its completion.
    void waitUntilIdle();

    // artist|album|title
    static std::string cacheKey(const Request& request);
    // <service>/search?term=…&entity=song&limit=1, or none when artist and title are both empty.
    static std::optional<std::string> searchAddress(std::string_view service, const Request& request);
    // The 600 × 600 cover address in a search answer, or none; also for an answer larger than
    // maximumSearchAnswerSize or nested deeper than maximumSearchAnswerDepth.
    static std::optional<std::string> coverAddress(std::string_view searchBody);
    // Every byte but A–Z, a–z, 0–9 and -._~ as %XX.
    static std::string percentEncoded(std::string_view text);

private:
    struct Found {
        CoverBytes bytes;
        const char* source = nullptr;
    };
    Found find(const Request& request, const std::string& service);
    bool stale() const;
    CoverBytes download(const std::string& url, std::size_t maximumSize);
    // A download that counts only when it begins like an image.
    CoverBytes downloadCover(const std::string& url);
    CoverBytes spotifyArtwork();
    CoverBytes iTunesSearchArtwork(const Request& request, const std::string& service);

    CoverBytes cached(const std::string& key);
    void remember(const std::string& key, CoverBytes bytes);

    ArtworkFetcherPlatform platform_;
    // Only touched on queue_: the cache, most recently used first, and the generation of the fetch running.
    std::list<std::pair<std::string, CoverBytes>> cache_;
    std::size_t cachedBytes_ = 0;
    std::uint64_t running_ = 0;
    std::atomic<std::uint64_t> newest_{0};  // the generation of the newest fetch asked; older ones are stale
    std::atomic<bool> abandoned_{false};
    SerialQueue queue_{queueLabel};  // last member: joined before the cache goes
};

}  // namespace nolta
