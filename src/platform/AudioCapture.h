#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace nolta {

// Layout of the captured samples: 32-bit floats, either all channels of a frame side by side in one buffer
// (interleaved) or one buffer per channel (planar).
struct AudioStreamFormat {
    double sampleRate = 0;  // Hz, as the audio server reports it
    int channels = 0;
    bool interleaved = true;
};

// One captured buffer; `byteSize` need not be a multiple of a frame, nor of a sample.
struct AudioBuffer {
    const float* data = nullptr;
    std::size_t byteSize = 0;
};
using AudioBufferList = std::span<const AudioBuffer>;

struct AudioCaptureHandlers {
    // Once per start, on the caller's thread, before the first buffer is delivered.
    std::function<void(const AudioStreamFormat&)> onFormat;
    // Every captured buffer list, on the capture's own thread, one call at a time, in capture order.
    std::function<void(AudioBufferList)> onBuffers;
    // The default output changed; on any thread. The capture keeps recording the previous output.
    std::function<void()> onDefaultOutputChanged;
};

// The failing call's status code in the audio system's own numbering.
struct AudioCaptureError {
    std::int32_t status = 0;
};

// Records the mix the user hears on the current default output, without changing what is heard (nothing is
// muted, moved or rerouted). Main thread only.
class AudioCapture {
public:
    virtual ~AudioCapture() = default;
    // Starts recording; none when it runs, else why it failed (then nothing runs and no handler is called
    // again). Returns promptly also when no audio server is reachable.
    virtual std::optional<AudioCaptureError> start(AudioCaptureHandlers handlers) = 0;
    // Ends the recording; once it returns no handler runs any more. Safe when not running.
    virtual void stop() = 0;
};

}  // namespace nolta
