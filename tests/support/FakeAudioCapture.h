#pragma once

#include "platform/AudioCapture.h"

#include <optional>
#include <vector>

namespace nolta::testing {

// A capture the test plays: it reports a chosen format or fails with a chosen status, and the test delivers
// buffers and default-output changes itself, on its own thread, in place of the capture's thread. Starts
// and stops are handled at once unless `holdRequests` is set; then they wait, in order, for
// `finishRequest()` (a server taking its time).
class FakeAudioCapture final : public AudioCapture {
public:
    AudioStreamFormat format{48000, 2, true};
    std::optional<std::int32_t> failure;  // every start fails with this status while set
    bool holdRequests = false;
    int startCalls = 0;
    int stopCalls = 0;

    void start(AudioCaptureHandlers handlers) override
    {
        ++startCalls;
        requests_.push_back(std::move(handlers));
        if (!holdRequests) {
            finishRequests();
        }
    }
    void stop() override
    {
        ++stopCalls;
        requests_.push_back(std::nullopt);
        if (!holdRequests) {
            finishRequests();
        }
    }

    std::size_t pendingRequests() const { return requests_.size(); }
    // Handles the oldest request waiting.
    void finishRequest()
    {
        if (requests_.empty()) {
            return;
        }
        std::optional<AudioCaptureHandlers> request = std::move(requests_.front());
        requests_.erase(requests_.begin());
        handlers_ = {};
        if (!request) {
            return;  // a stop
        }
        if (failure) {
            if (request->onStarted) {
                request->onStarted(AudioCaptureError{*failure});
            }
            return;
        }
        handlers_ = std::move(*request);
        if (handlers_.onFormat) {
            handlers_.onFormat(format);
        }
        if (handlers_.onStarted) {
            handlers_.onStarted(std::nullopt);
        }
    }
    void finishRequests()
    {
        while (!requests_.empty()) {
            finishRequest();
        }
    }

    bool running() const { return static_cast<bool>(handlers_.onBuffers); }
    // Whether anyone would hear of a default-output change.
    bool listening() const { return static_cast<bool>(handlers_.onDefaultOutputChanged); }

    void deliver(AudioBufferList buffers)
    {
        if (handlers_.onBuffers) {
            handlers_.onBuffers(buffers);
        }
    }
    // One interleaved buffer holding `samples`.
    void deliver(const std::vector<float>& samples)
    {
        const AudioBuffer buffer{samples.data(), samples.size() * sizeof(float)};
        deliver(AudioBufferList(&buffer, 1));
    }
    void changeDefaultOutput()
    {
        if (handlers_.onDefaultOutputChanged) {
            handlers_.onDefaultOutputChanged();
        }
    }

private:
    std::vector<std::optional<AudioCaptureHandlers>> requests_;  // none: a stop
    AudioCaptureHandlers handlers_;
};

}  // namespace nolta::testing
