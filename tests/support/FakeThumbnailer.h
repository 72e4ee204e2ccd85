/*
 * Queues load calls under a mutex instead of making thumbnails, so that a test can take the batch
 * and call each completion itself, in the order it wants.
 */
#pragma once

#include "platform/Thumbnailer.h"

#include <mutex>
#include <vector>

namespace nolta::testing {

// Keeps every request until the test completes it.
class FakeThumbnailer final : public Thumbnailer {
public:
    struct Request {
        std::string fileURL;
        double pointSize;
        double scale;
        Completion done;
    };

    void load(const std::string& fileURL, double pointSize, double scale, Completion done) override
    {
        std::lock_guard lock(mutex_);
        requests_.push_back({fileURL, pointSize, scale, std::move(done)});
    }

    std::vector<Request> takeRequests()
    {
        std::lock_guard lock(mutex_);
        // The exchange leaves an empty list behind, so a request is handed out once.
        return std::exchange(requests_, {});
    }

private:
    std::mutex mutex_;
    std::vector<Request> requests_;
};

}  // namespace nolta::testing
