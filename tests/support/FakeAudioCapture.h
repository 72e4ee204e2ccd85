#pragma once

#include "platform/AudioCapture.h"

#include <optional>
#include <vector>

namespace nolta::testing {

// A capture the test plays: it reports a chosen format or fails with a chosen status, and the test delivers
// buffers and default-output changes itself, on its own thread, in place of the capture's thread.
class FakeAudioCapture final : public AudioCapture {
public:
    AudioStreamFormat format{48000, 2, true};
    std::optional<std::int32_t> failure;  // every start fails with this status while set
    int startCalls = 0;
    int stopCalls = 0;

    std::optional<AudioCaptureError> start(AudioCaptureHandlers handlers) override
    {
        ++startCalls;
        if (failure) {
            return AudioCaptureError{*failure};
        }
        handlers_ = std::move(handlers);
        if (handlers_.onFormat) {
            handlers_.onFormat(format);
        }
        return std::nullopt;
    }
    void stop() override
    {
        ++stopCalls;
        handlers_ = {};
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
    AudioCaptureHandlers handlers_;
};

}  // namespace nolta::testing
