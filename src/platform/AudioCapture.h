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

// The failing call's status code in the audio system's own numbering.
struct AudioCaptureError {
    std::int32_t status = 0;
};

// Every handler runs off the caller's thread: on the capture's threads, one call at a time, never
// concurrently with another handler of the same capture.
struct AudioCaptureHandlers {
    // Once per successful set-up, before `onStarted` and before the first buffer.
    std::function<void(const AudioStreamFormat&)> onFormat;
    // Once per start, when its set-up has ended: none when the recording runs, else why it failed (then
    // nothing of that start runs and no other handler of it is called).
    std::function<void(std::optional<AudioCaptureError>)> onStarted;
    // Every captured buffer list, in capture order.
    std::function<void(AudioBufferList)> onBuffers;
    // The default output changed. The capture keeps recording the previous output.
    std::function<void()> onDefaultOutputChanged;
};

// Records the mix the user hears on the current default output, without changing what is heard (nothing is
// muted, moved or rerouted). Called on the main thread; neither call waits for the audio system: starts and
// stops are handled one at a time, in call order, off the caller's thread.
class AudioCapture {
public:
    virtual ~AudioCapture() = default;
    // Asks for a recording; its outcome comes through `handlers.onStarted`, also when no audio server is
    // reachable (promptly then).
    virtual void start(AudioCaptureHandlers handlers) = 0;
    // Asks to end the recording of the starts before it; once handled, none of their handlers runs any more.
    // Harmless when nothing runs.
    virtual void stop() = 0;
};

}  // namespace nolta
