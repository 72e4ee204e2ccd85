#pragma once

#include "platform/HttpClient.h"

namespace nolta {

// HTTP downloads through libcurl, opened with the first one: one easy handle per request, on the calling
// thread.
class CurlHttpClient final : public HttpClient {
public:
    CurlHttpClient();
    std::optional<std::vector<std::uint8_t>> get(const HttpRequest& request) override;
};

}  // namespace nolta
