#pragma once

#include "Audio/SpectrumAnalyzer.h"
#include "base/Clock.h"
#include "base/MainQueue.h"
#include "platform/AudioCapture.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace nolta {

// Why a tap could not start: the failing call's status.
struct TapError {
    std::int32_t status = 0;
};
std::string toString(const TapError& error);  // "TapError(status: N)"

// The shortest decimal that reads back as `value`, with at least one digit after the point: "48000.0".
std::string shortestDecimal(double value);

struct AudioSpectrumPlatform {
    const Clock& clock;
    MainQueue& mainQueue;
    AudioCapture& capture;
};

// Listens to what the computer plays: every captured buffer is mixed down to mono, analysed, and the four
// band levels published with three timestamps in a snapshot that the main thread reads. Follows the default
// output; logs its start, failure, stop and, while sound flows, one diagnostic line per 30 s.
// start/stop/isRunning on the main thread; lives in a shared_ptr (the capture's handlers hold it weakly).
// A start is asked of the capture and its outcome comes back through the main queue: until then the tap is
// starting, neither running nor failed.
class AudioSpectrum : public std::enable_shared_from_this<AudioSpectrum> {
public:
    static constexpr double fallbackSampleRate = 48000;
    static constexpr float maximumAnalysisInterval = 0.1f;  // seconds; a longer gap counts as this
    static constexpr double diagnosticsInterval = 30;       // seconds between two "Ton:" lines

    // Times in absolute seconds (since 2001), 0 meaning never.
    struct Snapshot {
        std::array<float, 4> levels{};
        double lastSignal = 0;    // last analysis whose frame was not silent
        double lastCallback = 0;  // last callback that carried a buffer
        double startedAt = 0;     // last successful start
    };

    static std::shared_ptr<AudioSpectrum> create(AudioSpectrumPlatform platform);
    ~AudioSpectrum();

    AudioSpectrum(const AudioSpectrum&) = delete;
    AudioSpectrum& operator=(const AudioSpectrum&) = delete;

    // Does nothing while starting or running; a failed start leaves it stopped and usable.
    void start();
    // Does nothing while stopped; clears the snapshot. A start in flight is abandoned (nothing is logged).
    void stop();
    bool isRunning() const { return state_ == State::running; }
    bool isStarting() const { return state_ == State::starting; }

    // One short hold of the snapshot's lock; callable from any thread.
    Snapshot snapshot() const;

    // `watcher` runs on the main thread after the capture published new levels, so a view redraws only
    // then; while one call waits to run, further analyses add none (it reads the newest snapshot anyway).
    // Main thread only; watching does not change the spectrum. The returned id ends it.
    int watchLevels(std::function<void()> watcher) const;
    void unwatchLevels(int id) const;
    // While the bars are drawn `barPixels` high at full scale (device pixels; 0: not known), the watchers hear
    // only of analyses that change a bar's height by a whole pixel, so an unchanged picture wakes nobody.
    // Main thread; the snapshot keeps every analysis.
    void announceOnlyChangedBars(double barPixels) const;

    // The capture's format as of the last successful start, after the fallbacks for a missing rate or
    // channel count.
    double sampleRate() const { return format_.sampleRate; }
    int channels() const { return format_.channels; }
    bool interleaved() const { return format_.interleaved; }

    // The fallbacks for a rate that is not above 0 and a channel count below 1.
    static AudioStreamFormat usable(const AudioStreamFormat& format);

private:
    enum class State { stopped, starting, running };

    explicit AudioSpectrum(AudioSpectrumPlatform platform);

    void started(std::uint64_t session, std::optional<AudioCaptureError> error, AudioStreamFormat format);
    void prepare(const AudioStreamFormat& format);
    void consume(std::uint64_t session, AudioBufferList buffers);
    bool diagnose(std::uint64_t session, const AudioBuffer& buffer, double now);
    void mixDown(AudioBufferList buffers);
    void followDefaultOutput(std::uint64_t session);
    void announceLevels();
    void deliverLevels() const;
    double now() const { return clock_.now().absoluteSeconds(); }

    const Clock& clock_;
    MainQueue& mainQueue_;
    AudioCapture& capture_;
    State state_ = State::stopped;
    AudioStreamFormat format_{fallbackSampleRate, 2, true};  // main thread's copy, for the log and readers

    mutable std::mutex lock_;  // guards `shared_` and `session_`; held just to copy values in or out
    Snapshot shared_;
    // Each start and each stop begins a new session; what a capture delivers for an older one is dropped,
    // so nothing written after a stop survives it. Written on the main thread under the lock.
    std::uint64_t session_ = 0;

    // Main thread only, but for the two flags the capture's thread reads.
    mutable std::vector<std::pair<int, std::function<void()>>> watchers_;
    mutable int lastWatcherId_ = 0;
    mutable std::atomic<bool> watched_{false};
    mutable std::atomic<bool> announced_{false};  // a delivery is posted and has not run yet
    mutable std::atomic<double> announcedBarPixels_{0};
    std::array<int, 4> announcedHeights_{-1, -1, -1, -1};  // the audio queue's: the bars at the last announcement

    // On the capture's thread while running; written by prepare() before the first buffer.
    double diagnosticsLast_ = 0;
    float diagnosticsPeak_ = 0;
    long long diagnosticsCallbacks_ = 0;
    SpectrumAnalyzer analyzer_{fallbackSampleRate};
    bool interleaved_ = true;
    int channels_ = 2;
    double sampleRate_ = fallbackSampleRate;
    double lastAnalysis_;
};

}  // namespace nolta
