#pragma once

#include "platform/AudioCapture.h"

#include <memory>
#include <string>

struct pa_context;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;

namespace nolta {

class SerialQueue;

// Records the monitor of the audio server's default sink through the PulseAudio client library (served by
// PulseAudio itself or by PipeWire's pulse server): a record stream "Nolta Pegel" in float32 at the sink's
// own rate and channels, about 20 ms per buffer, delivered on the client library's own thread. The stream
// is never corked, moved or muted, and does not keep the sink awake. Stopped, it holds no connection.
// Starts and stops talk to the server on a queue of their own, so the caller never waits for it.
class PulseAudioCapture final : public AudioCapture {
public:
    static constexpr double startTimeout = 2.0;      // seconds a start may wait for an unresponsive server
    static constexpr unsigned fragmentMicros = 20000;

    PulseAudioCapture();
    ~PulseAudioCapture() override;
    PulseAudioCapture(const PulseAudioCapture&) = delete;
    PulseAudioCapture& operator=(const PulseAudioCapture&) = delete;

    void start(AudioCaptureHandlers handlers) override;
    void stop() override;
    // Blocks until every start and stop asked for so far has been handled.
    void waitUntilIdle();

private:
    void startNow(AudioCaptureHandlers handlers);
    void stopNow();
    struct SinkQuery;
    // A start, in its steps; the first step that fails ends it with its error.
    std::optional<AudioCaptureError> connect();
    std::optional<AudioCaptureError> connectContext();
    std::optional<AudioCaptureError> findDefaultSink(SinkQuery& query);
    void followServerChanges();
    std::optional<AudioCaptureError> recordMonitor(const SinkQuery& sink);
    // The context's error, or the timeout when the start's deadline passed.
    AudioCaptureError errorOrTimeout() const;
    template <class Done>
    bool waitUntil(Done done);
    bool finish(pa_operation* operation);
    void disconnect();

    struct Callbacks;  // the client library's C callbacks
    friend struct Callbacks;

    pa_threaded_mainloop* loop_ = nullptr;  // made at the first start, lives as long as this object
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* deadline_ = nullptr;
    bool timedOut_ = false;
    AudioCaptureHandlers handlers_;
    std::string sink_;  // the default sink recorded from
    bool changeReported_ = false;
    std::unique_ptr<SerialQueue> control_;  // where starts and stops run
};

}  // namespace nolta
