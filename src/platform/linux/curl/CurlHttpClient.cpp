#include "platform/linux/curl/CurlHttpClient.h"

#include <curl/curl.h>
#include <dlfcn.h>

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

// libcurl is opened with the first download, not linked: with it come its TLS, SSH, LDAP and Kerberos
// libraries, some 7 MiB resident from the moment they load, which a notch that never looks up a cover
// does not need.
struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;

    template <class F>
    static bool find(void* library, const char* name, F& function)
    {
        function = reinterpret_cast<F>(dlsym(library, name));
        return function != nullptr;
    }

    // Null when the library or one of its functions is missing.
    static const Curl* instance()
    {
        static const std::unique_ptr<Curl> loaded = [] {
            void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
            auto curl = std::make_unique<Curl>();
            if (!library || !find(library, "curl_global_init", curl->globalInit)
                || !find(library, "curl_easy_init", curl->easyInit)
                || !find(library, "curl_easy_cleanup", curl->easyCleanup)
                || !find(library, "curl_easy_setopt", curl->easySetopt)
                || !find(library, "curl_easy_perform", curl->easyPerform)
                || !find(library, "curl_easy_getinfo", curl->easyGetinfo)
                || curl->globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
                return std::unique_ptr<Curl>();
            }
            return curl;  // the library stays open for the rest of the run
        }();
        return loaded.get();
    }
};

}  // namespace

CurlHttpClient::CurlHttpClient() = default;

std::optional<std::vector<std::uint8_t>> CurlHttpClient::get(const HttpRequest& request)
{
    if (request.cancelled && request.cancelled->load()) {
        return std::nullopt;
    }
    const Curl* lib = Curl::instance();
    if (!lib) {
        return std::nullopt;
    }
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(lib->easyInit(), lib->easyCleanup);
    if (!curl) {
        return std::nullopt;
    }
    Transfer transfer{request, {}, false};
    CURL* h = curl.get();
    lib->easySetopt(h, CURLOPT_URL, request.url.c_str());
    lib->easySetopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->easySetopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib->easySetopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    lib->easySetopt(h, CURLOPT_MAXREDIRS, static_cast<long>(request.maximumRedirects));
    lib->easySetopt(h, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM: this runs on worker threads
    lib->easySetopt(h, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(request.requestTimeout));
    // The request time-out counts from the last data that arrived; the wait limit bounds the whole.
    lib->easySetopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib->easySetopt(h, CURLOPT_LOW_SPEED_TIME, std::max(1L, milliseconds(request.requestTimeout) / 1000));
    lib->easySetopt(h, CURLOPT_TIMEOUT_MS, milliseconds(request.waitLimit));
    lib->easySetopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maximumBodySize));
    lib->easySetopt(h, CURLOPT_WRITEFUNCTION, receive);
    lib->easySetopt(h, CURLOPT_WRITEDATA, &transfer);
    lib->easySetopt(h, CURLOPT_NOPROGRESS, 0L);
    lib->easySetopt(h, CURLOPT_XFERINFOFUNCTION, progress);
    lib->easySetopt(h, CURLOPT_XFERINFODATA, &transfer);
    lib->easySetopt(h, CURLOPT_USERAGENT, "Nolta");

    if (lib->easyPerform(h) != CURLE_OK || transfer.tooLarge) {
        return std::nullopt;
    }
    long status = 0;
    lib->easyGetinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        return std::nullopt;
    }
    return std::move(transfer.body);
}

}  // namespace nolta
