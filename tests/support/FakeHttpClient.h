#pragma once

#include "platform/HttpClient.h"
#include "platform/PlayerArtworkAddress.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace nolta::testing {

// Answers from a table of addresses; anything else is a 404. Like the real client it gives a body only for
// status 200 and none for a body larger than the request allows. Records every request it saw.
class FakeHttpClient final : public HttpClient {
public:
    struct Answer {
        int status = 200;
        std::string body;
    };

    void serve(const std::string& url, std::string body, int status = 200)
    {
        std::lock_guard lock(mutex_);
        answers_[url] = {status, std::move(body)};
    }
    // Every request then waits until it is cancelled, and gives none.
    void hangUntilCancelled()
    {
        std::lock_guard lock(mutex_);
        hang_ = true;
    }

    // Requests wait until released, so a test decides when a fetch finishes.
    void holdRequests()
    {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void releaseRequests()
    {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }

    std::vector<HttpRequest> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<std::string> urls() const
    {
        std::vector<std::string> out;
        for (const auto& r : requests()) {
            out.push_back(r.url);
        }
        return out;
    }

    std::optional<std::vector<std::uint8_t>> get(const HttpRequest& request) override
    {
        bool hang;
        {
            std::unique_lock lock(mutex_);
            requests_.push_back(request);
            hang = hang_;
            released_.wait(lock, [this] { return !held_; });
        }
        if (hang) {
            while (!(request.cancelled && request.cancelled->load())) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return std::nullopt;
        }
        std::lock_guard lock(mutex_);
        const auto it = answers_.find(request.url);
        if (it == answers_.end() || it->second.status != 200 || it->second.body.size() > request.maximumBodySize) {
            return std::nullopt;
        }
        return std::vector<std::uint8_t>(it->second.body.begin(), it->second.body.end());
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<HttpRequest> requests_;
    bool hang_ = false;
    bool held_ = false;
    std::condition_variable released_;
};

// Players by bundle id and the cover address each publishes.
class FakePlayerArtworkAddress final : public PlayerArtworkAddress {
public:
    std::map<std::string, std::string> addresses;
    std::optional<std::string> artworkAddress(const std::string& bundleID) override
    {
        std::lock_guard lock(mutex_);
        const auto it = addresses.find(bundleID);
        return it == addresses.end() ? std::nullopt : std::optional(it->second);
    }

private:
    std::mutex mutex_;
};

}  // namespace nolta::testing
