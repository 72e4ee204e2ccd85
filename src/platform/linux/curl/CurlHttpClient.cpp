#include "platform/linux/curl/CurlHttpClient.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace nolta {

namespace {

struct Transfer {
    const HttpRequest& request;
    std::vector<std::uint8_t> body;
    bool tooLarge = false;
};

std::size_t receive(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t n = size * count;
    if (n > transfer.request.maximumBodySize - transfer.body.size()) {
        transfer.tooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer.body.insert(transfer.body.end(), data, data + n);
    return n;
}

int progress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto& transfer = *static_cast<Transfer*>(context);
    return transfer.request.cancelled && transfer.request.cancelled->load() ? 1 : 0;
}

long milliseconds(double seconds)
{
    return seconds > 0 ? static_cast<long>(seconds * 1000) : 1;
}

}  // namespace

CurlHttpClient::CurlHttpClient()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::optional<std::vector<std::uint8_t>> CurlHttpClient::get(const HttpRequest& request)
{
    if (request.cancelled && request.cancelled->load()) {
        return std::nullopt;
    }
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        return std::nullopt;
    }
    Transfer transfer{request, {}, false};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(request.maximumRedirects));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM: this runs on worker threads
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(request.requestTimeout));
    // The request time-out counts from the last data that arrived; the wait limit bounds the whole.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, std::max(1L, milliseconds(request.requestTimeout) / 1000));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, milliseconds(request.waitLimit));
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maximumBodySize));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Nolta");

    if (curl_easy_perform(h) != CURLE_OK || transfer.tooLarge) {
        return std::nullopt;
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        return std::nullopt;
    }
    return std::move(transfer.body);
}

}  // namespace nolta
