/*
 * Looks up covers on a serial queue. fetch stamps each request with a generation, answers from the
 * cache if it can, and otherwise calls find, which for one player tries the player's own address
 * before the web search. Both routes end in downloadCover, so only bytes that begin like an image
 * enter the cache. The atomics newest_ and abandoned_ let other threads call off work, while the
 * cache and running_ are touched on the queue alone and need no lock.
 */
#include "Music/ArtworkFetcher.h"

#include "ImageSignature.h"
#include "NoltaLog.h"
#include "platform/Settings.h"
#include "platform/PlayerArtworkAddress.h"

#include <nlohmann/json.hpp>

namespace nolta {

namespace {

// The result is a view into `text` and must not outlive the string behind it.
std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view space = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Thrown by the parser's callback at the first array or object nested too deep, which ends the parse.
struct TooDeep {};

// The search resumes behind the inserted text, so a replacement that itself contains `from` is not
// replaced again and the loop ends.
void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

ArtworkFetcher::ArtworkFetcher(ArtworkFetcherPlatform platform) : platform_(std::move(platform))
{
    // Calling an empty std::function throws; in fetch's task that would end in the catch block and
    // turn a found cover into none.
    if (!platform_.log) {
        platform_.log = NoltaLog::write;
    }
}

ArtworkFetcher::~ArtworkFetcher()
{
    abandoned_ = true;
}

void ArtworkFetcher::waitUntilIdle()
{
    queue_.waitUntilIdle();
}

std::string ArtworkFetcher::cacheKey(const Request& request)
{
    return request.artist + "|" + request.album + "|" + request.title;
}

std::string ArtworkFetcher::percentEncoded(std::string_view text)
{
    constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // A plain char may be negative, and shifting it would index outside `hex`. The UTF-8 bytes
        // of "é", C3 and A9, become "%C3%A9".
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

std::optional<std::string> ArtworkFetcher::searchAddress(std::string_view service, const Request& request)
{
    std::string term = request.artist;
    if (!request.title.empty()) {
        term += term.empty() ? "" : " ";
        term += request.title;
    }
    if (term.empty()) {
        return std::nullopt;
    }
    // Trailing slashes are dropped so that a configured address ending in one does not lead to
    // "//search".
    while (!service.empty() && service.back() == '/') {
        service.remove_suffix(1);
    }
    return std::string(service) + "/search?term=" + percentEncoded(term) + "&entity=song&limit=1";
}

std::optional<std::string> ArtworkFetcher::coverAddress(std::string_view searchBody)
{
    // A real answer is a few kilobytes; the bounds keep a hostile one from taking the memory of its whole tree.
    if (searchBody.size() > maximumSearchAnswerSize) {
        return std::nullopt;
    }
    const auto depthBound = [](int depth, nlohmann::json::parse_event_t event, const nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start;
        // The outermost container arrives with depth 0, so 64 nested levels pass (depths 0 to 63)
        // and the 65th throws. Returning false instead would only discard the value and go on
        // parsing.
        if (opens && depth >= maximumSearchAnswerDepth) {
            throw TooDeep{};
        }
        return true;
    };
    nlohmann::json json;
    try {
        // The last argument makes a syntax error yield a discarded value instead of an exception,
        // which is_discarded tests below.
        json = nlohmann::json::parse(searchBody, depthBound, false);
    } catch (const TooDeep&) {
        return std::nullopt;
    }
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    const auto results = json.find("results");
    if (results == json.end() || !results->is_array() || results->empty() || !results->front().is_object()) {
        return std::nullopt;
    }
    const auto& first = results->front();
    const auto artwork = first.find("artworkUrl100");
    if (artwork == first.end() || !artwork->is_string()) {
        return std::nullopt;
    }
    auto address = artwork->get<std::string>();
    if (address.empty()) {
        return std::nullopt;
    }
    replaceAll(address, "100x100bb", "600x600bb");
    return address;
}

void ArtworkFetcher::fetch(Request request, std::function<void(CoverBytes)> completion)
{
    // The settings store belongs to the caller's thread; the address is read here and travels with the task.
    std::string service = platform_.settings.value(searchAddressKey);
    if (service.empty()) {
        service = defaultSearchAddress;
    }
    // Counting up on the caller's thread makes earlier fetches stale before this one is even
    // queued: with newest_ at 4 this fetch gets 5, and a running fetch numbered 4 fails its next
    // stale() test.
    const std::uint64_t generation = ++newest_;
    queue_.async([this, generation, request = std::move(request), service = std::move(service),
                  completion = std::move(completion)]() mutable {
        CoverBytes result;
        try {
            running_ = generation;
            const std::string key = cacheKey(request);
            if (auto hit = cached(key)) {
                result = std::move(hit);
            } else if (!abandoned_ && !stale()) {
                Found found = find(request, service);
                // A fetch that went stale on its way may not have looked everywhere: without a cover it ends silently.
                if (!abandoned_ && (found.bytes || !stale())) {
                    const bool hasBundle = request.bundleID && !request.bundleID->empty();
                    std::string line =
                        "Cover für „" + request.title + "“ (" + (hasBundle ? *request.bundleID : "?") + "): ";
                    if (found.bytes) {
                        line += std::string("aus ") + found.source + ", " + std::to_string(found.bytes->size()) +
                                " Bytes";
                        // Also reached by a fetch that went stale during its download: the cover
                        // is still stored, under its own track's key.
                        remember(key, found.bytes);
                    } else {
                        line += "keins gefunden";
                    }
                    platform_.log(line);
                }
                result = std::move(found.bytes);
            }
        } catch (...) {
            result = nullptr;  // out of memory, at worst: no cover, and still one completion
        }
        // Posted outside the try block, so a normal result and a caught exception both lead here.
        platform_.mainQueue.post([completion = std::move(completion), result = std::move(result)] { completion(result); });
    });
}

void ArtworkFetcher::cancelAll()
{
    // No fetch carries this new number, so all earlier ones compare unequal in stale(); the next
    // fetch takes the number after it.
    ++newest_;
}

bool ArtworkFetcher::stale() const
{
    return running_ != newest_.load();
}

CoverBytes ArtworkFetcher::cached(const std::string& key)
{
    for (auto entry = cache_.begin(); entry != cache_.end(); ++entry) {
        if (entry->first == key) {
            // A hit moves to the front, so that remember, which drops from the back, evicts the
            // least recently used cover.
            cache_.splice(cache_.begin(), cache_, entry);
            return cache_.front().second;
        }
    }
    return nullptr;
}

// Expects a non-null cover and a key not yet cached. fetch calls this only after a miss on the
// same serial queue, so no key is stored twice and cachedBytes_ stays the sum of the entries'
// sizes.
void ArtworkFetcher::remember(const std::string& key, CoverBytes bytes)
{
    // The size is counted before the next line moves `bytes` away.
    cachedBytes_ += bytes->size();
    cache_.emplace_front(key, std::move(bytes));
    // The newest entry stays: a single cover is never larger than the whole bound.
    while (cache_.size() > 1 && (cache_.size() > maximumCachedCovers || cachedBytes_ > maximumCachedBytes)) {
        // Five covers of 16 MiB make 80 MiB, over the bound of 64 MiB: one is dropped and four
        // stay.
        cachedBytes_ -= cache_.back().second->size();
        cache_.pop_back();
    }
}

ArtworkFetcher::Found ArtworkFetcher::find(const Request& request, const std::string& service)
{
    // "com.apple.Music" names an application that does not exist on this system: that source finds nothing.
    if (request.bundleID == spotifyBundleID) {
        if (auto bytes = spotifyArtwork()) {
            return {std::move(bytes), "Spotify"};
        }
    }
    // Also the fallback when the player gave no usable address or its download failed. The source
    // is named even without bytes; fetch reads it only when there are some.
    return {iTunesSearchArtwork(request, service), "iTunes-Suche"};
}

CoverBytes ArtworkFetcher::download(const std::string& url, std::size_t maximumSize)
{
    // Checked before each request, so a fetch superseded between the search and the cover's
    // download stops here.
    if (abandoned_ || stale()) {
        return nullptr;
    }
    HttpRequest request{url, requestTimeout, waitLimit, maximumRedirects, maximumSize, &abandoned_};
    auto body = platform_.http.get(request);
    // An empty answer is no cover: caching it would hide the real one for the rest of the run.
    if (!body || body->empty()) {
        return nullptr;
    }
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(*body));
}

CoverBytes ArtworkFetcher::downloadCover(const std::string& url)
{
    // An error page or a vector drawing answered with status 200 is no cover, and cached would hide the real one.
    auto bytes = download(url, maximumDownloadSize);
    return bytes && beginsLikeImage(*bytes) ? bytes : nullptr;
}

CoverBytes ArtworkFetcher::spotifyArtwork()
{
    const auto address = platform_.players.artworkAddress(spotifyBundleID);
    if (!address) {
        return nullptr;
    }
    const std::string_view url = trimmed(*address);
    // The comparison is case-sensitive and follows the trimming, as leading white space would
    // defeat it. Any other scheme yields none, and find goes on to the search.
    if (!url.starts_with("https://")) {
        return nullptr;
    }
    return downloadCover(std::string(url));
}

CoverBytes ArtworkFetcher::iTunesSearchArtwork(const Request& request, const std::string& service)
{
    const auto search = searchAddress(service, request);
    if (!search) {
        return nullptr;
    }
    // The search answer is JSON and would fail downloadCover's image test, so it takes the plain
    // download with its smaller size limit.
    const auto body = download(*search, maximumSearchAnswerSize);
    if (!body) {
        return nullptr;
    }
    const auto cover =
        coverAddress(std::string_view(reinterpret_cast<const char*>(body->data()), body->size()));
    return cover ? downloadCover(*cover) : nullptr;
}

}  // namespace nolta
