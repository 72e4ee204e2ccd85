/*
 * Turns captured audio into levels for display. start hands the capture a set of handlers; buffers
 * are mixed to mono and analysed directly in the capture's callback, while the start's outcome and
 * output changes are posted to the main queue. Results cross over in shared_, guarded by lock_,
 * and snapshot copies them out. Each run has a session number, raised by start and stop, by which
 * late callbacks are recognised and dropped. Watchers are told of new levels on the main queue,
 * with at most one announcement pending.
 */
#include "Audio/AudioSpectrum.h"

#include "Audio/LevelMeter.h"
#include "NoltaLog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace nolta {

std::string toString(const TapError& error)
{
    return "TapError(status: " + std::to_string(error.status) + ")";
}

// Gives the fewest digits that read back as the same value, without an exponent, and marks whole
// numbers as decimals: 48000 becomes "48000.0", 44100.5 stays as it is. Infinity and NaN get no
// suffix.
std::string shortestDecimal(double value)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
    std::string result(text, end);
    if (std::isfinite(value) && result.find('.') == std::string::npos) {
        result += ".0";
    }
    return result;
}

namespace {

// "%.3f" without the process locale, which Qt sets from the environment (a German one writes a comma).
std::string threeDecimals(float value)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3).ptr;
    return std::string(text, end);
}

}  // namespace

std::shared_ptr<AudioSpectrum> AudioSpectrum::create(AudioSpectrumPlatform platform)
{
    // The object must live in a shared_ptr: start and announceLevels rely on weak_from_this.
    return std::shared_ptr<AudioSpectrum>(new AudioSpectrum(platform));
}

AudioSpectrum::AudioSpectrum(AudioSpectrumPlatform platform)
    : clock_(platform.clock), mainQueue_(platform.mainQueue), capture_(platform.capture), lastAnalysis_(now())
{
}

AudioSpectrum::~AudioSpectrum()
{
    // The handlers hold weak pointers that no longer lock here, so only the capture itself is left
    // to end.
    if (state_ != State::stopped) {
        capture_.stop();
    }
}

// Replaces a rate that is zero, negative, infinite or NaN by the fallback and raises a channel
// count below 1 to 1, so mixDown never divides by zero.
AudioStreamFormat AudioSpectrum::usable(const AudioStreamFormat& format)
{
    return {format.sampleRate > 0 && std::isfinite(format.sampleRate) ? format.sampleRate : fallbackSampleRate,
            std::max(format.channels, 1), format.interleaved};
}

// Belongs on the main queue's thread: state_ has no lock, and the posted started and
// followDefaultOutput use it there.
void AudioSpectrum::start()
{
    if (state_ != State::stopped) {
        return;
    }
    state_ = State::starting;
    std::uint64_t session = 0;
    {
        std::lock_guard guard(lock_);
        // If a run has session 5, stop raises the number to 6 and the next start to 7, so a late
        // callback carrying 5 matches neither.
        session = ++session_;
    }
    const std::weak_ptr<AudioSpectrum> weak = weak_from_this();
    // Written by the format handler, read by the outcome's: both on the capture's thread, one after the other.
    auto format = std::make_shared<AudioStreamFormat>(usable({}));
    AudioCaptureHandlers handlers;
    handlers.onFormat = [weak, format](const AudioStreamFormat& reported) {
        *format = usable(reported);
        if (auto self = weak.lock()) {
            self->prepare(*format);
        }
    };
    handlers.onStarted = [weak, session, format, &queue = mainQueue_](std::optional<AudioCaptureError> error) {
        // The format goes into the task by value, so a later report cannot alter what started
        // stores.
        queue.post([weak, session, error, format = *format] {
            if (auto self = weak.lock()) {
                self->started(session, error, format);
            }
        });
    };
    // Not posted: the analysis runs on the thread that delivers the buffers, and only the results
    // are passed on.
    handlers.onBuffers = [weak, session](AudioBufferList buffers) {
        if (auto self = weak.lock()) {
            self->consume(session, buffers);
        }
    };
    handlers.onDefaultOutputChanged = [weak, session, &queue = mainQueue_] {
        queue.post([weak, session] {
            if (auto self = weak.lock()) {
                self->followDefaultOutput(session);
            }
        });
    };
    capture_.start(std::move(handlers));
}

void AudioSpectrum::started(std::uint64_t session, std::optional<AudioCaptureError> error, AudioStreamFormat format)
{
    if (state_ != State::starting || session != session_) {
        return;  // abandoned by a stop; the capture tears it down itself
    }
    if (error) {
        // Back to stopped, so that a later start is not turned away.
        state_ = State::stopped;
        NoltaLog::write("Tap-Start fehlgeschlagen: " + toString(TapError{error->status}));
        return;
    }
    state_ = State::running;
    format_ = format;
    {
        std::lock_guard guard(lock_);
        shared_.startedAt = now();
    }
    NoltaLog::write("Tap gestartet: " + shortestDecimal(format_.sampleRate) + " Hz, " +
                    std::to_string(format_.channels) + " Kanäle, interleaved=" +
                    (format_.interleaved ? "true" : "false"));
}

void AudioSpectrum::stop()
{
    if (state_ == State::stopped) {
        return;
    }
    const bool wasRunning = state_ == State::running;
    capture_.stop();
    state_ = State::stopped;
    {
        // Raising the number and clearing under one lock leaves no gap: a buffer handled before
        // this has its results wiped, one handled after it fails the session check.
        std::lock_guard guard(lock_);
        ++session_;
        shared_ = {};
    }
    // A run stopped while still starting never logged its start, so its end is not logged either.
    if (wasRunning) {
        NoltaLog::write("Tap gestoppt");
    }
}

AudioSpectrum::Snapshot AudioSpectrum::snapshot() const
{
    std::lock_guard guard(lock_);
    return shared_;
}

// watchers_ has no lock, so add and remove on the main queue's thread, where deliverLevels walks
// the list. Ids only count up, so an old id never removes a newer watcher.
int AudioSpectrum::watchLevels(std::function<void()> watcher) const
{
    watchers_.emplace_back(++lastWatcherId_, std::move(watcher));
    watched_ = true;
    return lastWatcherId_;
}

void AudioSpectrum::unwatchLevels(int id) const
{
    std::erase_if(watchers_, [id](const auto& entry) { return entry.first == id; });
    watched_ = !watchers_.empty();
}

void AudioSpectrum::announceOnlyChangedBars(double barPixels) const
{
    // Zero, which negative values become too, turns the filter off: every result is then
    // announced.
    announcedBarPixels_.store(std::max(barPixels, 0.0), std::memory_order_relaxed);
}

void AudioSpectrum::announceLevels()
{
    // The order matters: without watchers announced_ stays untouched, since setting it without
    // posting would block all later announcements. Three results before the main queue gets its
    // turn thus post one task.
    if (!watched_.load(std::memory_order_relaxed) || announced_.exchange(true)) {
        return;
    }
    mainQueue_.post([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->deliverLevels();
        }
    });
}

void AudioSpectrum::deliverLevels() const
{
    // Cleared first: levels published while the watchers run announce themselves again.
    announced_ = false;
    // By id: a watcher may end its own watching or another's.
    std::vector<int> ids;
    for (const auto& entry : watchers_) {
        ids.push_back(entry.first);
    }
    for (const int id : ids) {
        const auto found = std::find_if(watchers_.begin(), watchers_.end(), [id](const auto& e) { return e.first == id; });
        if (found != watchers_.end()) {
            // A copy, because the watcher may erase its own entry, or add one and move the list,
            // while it runs.
            const auto watcher = found->second;
            watcher();
        }
    }
}

void AudioSpectrum::followDefaultOutput(std::uint64_t session)
{
    // A start still in flight may already record the old output: it is asked again as well.
    if (session == session_ && state_ != State::stopped) {
        // The restart changes the session, so further notices from the old run are ignored.
        stop();
        start();
    }
}

// Starts the analyser afresh for the new rate. Resetting lastAnalysis_ keeps the time before this
// run out of the first interval.
void AudioSpectrum::prepare(const AudioStreamFormat& format)
{
    sampleRate_ = format.sampleRate;
    channels_ = format.channels;
    interleaved_ = format.interleaved;
    analyzer_ = SpectrumAnalyzer(sampleRate_);
    lastAnalysis_ = now();
}

void AudioSpectrum::consume(std::uint64_t session, AudioBufferList buffers)
{
    // The first buffer has to be usable because mixDown takes the frame count from it.
    if (buffers.empty() || !buffers.front().data || buffers.front().byteSize == 0) {
        return;
    }
    const double at = now();
    if (!diagnose(session, buffers.front(), at)) {
        return;  // a stopped session's late buffer
    }
    mixDown(buffers);

    // A clock stepped backwards must not run the smoothing in reverse.
    const float dt = std::clamp(static_cast<float>(at - lastAnalysis_), 0.0f, maximumAnalysisInterval);
    const auto result = analyzer_.analyze(dt);
    if (!result) {
        return;  // still priming
    }
    // Moved on only with a result, so the next interval also covers buffers that gave none.
    lastAnalysis_ = at;
    {
        std::lock_guard guard(lock_);
        // Checked again: a stop may have come since diagnose, and old levels must not land in the
        // cleared state.
        if (session != session_) {
            return;
        }
        shared_.levels = result->levels;
        if (!result->silent) {
            shared_.lastSignal = at;
        }
    }
    if (const double barPixels = announcedBarPixels_.load(std::memory_order_relaxed); barPixels > 0) {
        const auto heights = LevelMeter::barPixelHeights(result->levels, barPixels);
        // Compared with the heights last noted for an announcement, so a slow drift adds up until
        // a bar moves.
        if (heights == announcedHeights_) {
            return;  // no bar would move by a pixel
        }
        announcedHeights_ = heights;
    } else {
        // No bar has a negative height, so the first result after the filter is turned on counts
        // as changed.
        announcedHeights_.fill(-1);
    }
    announceLevels();
}

// Records that a buffer arrived, silent or not, and keeps the running figures for the log. The
// peak covers the first buffer only, which for separate channels is the first channel. Returns
// false when the session is over.
bool AudioSpectrum::diagnose(std::uint64_t session, const AudioBuffer& buffer, double at)
{
    {
        std::lock_guard guard(lock_);
        if (session != session_) {
            return false;
        }
        shared_.lastCallback = at;
    }
    ++diagnosticsCallbacks_;
    const std::size_t count = buffer.byteSize / sizeof(float);
    float peak = 0;
    for (std::size_t i = 0; i < count; ++i) {
        peak = std::max(peak, std::abs(buffer.data[i]));
    }
    diagnosticsPeak_ = std::max(diagnosticsPeak_, peak);
    if (at - diagnosticsLast_ > diagnosticsInterval) {
        NoltaLog::write("Ton: " + std::to_string(diagnosticsCallbacks_) + " Rückrufe, Spitze " +
                        threeDecimals(diagnosticsPeak_));
        diagnosticsLast_ = at;
        diagnosticsPeak_ = 0;
        diagnosticsCallbacks_ = 0;
    }
    return true;
}

void AudioSpectrum::mixDown(AudioBufferList buffers)
{
    if (interleaved_) {
        // Only the first buffer: all channels of a frame side by side.
        const auto channels = static_cast<std::size_t>(channels_);
        const float* samples = buffers.front().data;
        // Whole frames only: with 2 channels, 4096 bytes give 512 frames and a cut-off last frame
        // is dropped. Samples 0.5 and -0.1 in a frame push 0.2.
        const std::size_t frames = buffers.front().byteSize / (channels * sizeof(float));
        for (std::size_t f = 0; f < frames; ++f) {
            float sum = 0;
            for (std::size_t c = 0; c < channels; ++c) {
                sum += samples[f * channels + c];
            }
            analyzer_.push(sum / static_cast<float>(channels));
        }
        return;
    }
    // One buffer per channel; a missing or short one adds nothing but still counts in the mean.
    const std::size_t frames = buffers.front().byteSize / sizeof(float);
    // The number of buffers delivered, not channels_: values 0.6 and 0.3 beside an empty third
    // buffer give 0.9 / 3 = 0.3.
    const auto divisor = static_cast<float>(buffers.size());
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (const AudioBuffer& buffer : buffers) {
            if (buffer.data && buffer.byteSize / sizeof(float) > f) {
                sum += buffer.data[f];
            }
        }
        analyzer_.push(sum / divisor);
    }
}

}  // namespace nolta
