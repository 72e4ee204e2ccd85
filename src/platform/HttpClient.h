#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nolta {

// One GET over http or https, with the bounds the caller sets.
struct HttpRequest {
    std::string url;
    double requestTimeout = 0;  // seconds to connect, and seconds without any data arriving
    double waitLimit = 0;       // seconds the whole request may take
    int maximumRedirects = 0;   // redirects followed, each to http or https only
    std::size_t maximumBodySize = 0;
    const std::atomic<bool>* cancelled = nullptr;  // when set and true, the request gives up soon
};

// Blocking HTTP downloads; callable from any thread except the main thread.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    // The body of a final status-200 answer, or none: any other status (whatever body came with it), a
    // transport failure, a bound exceeded, a body larger than allowed, a cancelled request.
    virtual std::optional<std::vector<std::uint8_t>> get(const HttpRequest& request) = 0;
};

}  // namespace nolta
