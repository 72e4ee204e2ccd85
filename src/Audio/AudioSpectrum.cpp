#include "Audio/AudioSpectrum.h"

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
    return std::shared_ptr<AudioSpectrum>(new AudioSpectrum(platform));
}

AudioSpectrum::AudioSpectrum(AudioSpectrumPlatform platform)
    : clock_(platform.clock), mainQueue_(platform.mainQueue), capture_(platform.capture), lastAnalysis_(now())
{
}

AudioSpectrum::~AudioSpectrum()
{
    if (running_) {
        capture_.stop();
    }
}

void AudioSpectrum::start()
{
    if (running_) {
        return;
    }
    const std::weak_ptr<AudioSpectrum> weak = weak_from_this();
    AudioCaptureHandlers handlers;
    handlers.onFormat = [weak](const AudioStreamFormat& format) {
        if (auto self = weak.lock()) {
            self->prepare(format);
        }
    };
    handlers.onBuffers = [weak](AudioBufferList buffers) {
        if (auto self = weak.lock()) {
            self->consume(buffers);
        }
    };
    handlers.onDefaultOutputChanged = [weak, &queue = mainQueue_] {
        queue.post([weak] {
            if (auto self = weak.lock()) {
                self->followDefaultOutput();
            }
        });
    };
    if (const auto error = capture_.start(std::move(handlers))) {
        NoltaLog::write("Tap-Start fehlgeschlagen: " + toString(TapError{error->status}));
        capture_.stop();
        return;
    }
    running_ = true;
    {
        std::lock_guard guard(lock_);
        shared_.startedAt = now();
    }
    NoltaLog::write("Tap gestartet: " + shortestDecimal(sampleRate_) + " Hz, " + std::to_string(channels_) +
                    " Kanäle, interleaved=" + (interleaved_ ? "true" : "false"));
}

void AudioSpectrum::stop()
{
    if (!running_) {
        return;
    }
    capture_.stop();
    running_ = false;
    {
        std::lock_guard guard(lock_);
        shared_ = {};
    }
    NoltaLog::write("Tap gestoppt");
}

AudioSpectrum::Snapshot AudioSpectrum::snapshot() const
{
    std::lock_guard guard(lock_);
    return shared_;
}

void AudioSpectrum::followDefaultOutput()
{
    if (running_) {
        stop();
        start();
    }
}

void AudioSpectrum::prepare(const AudioStreamFormat& format)
{
    sampleRate_ = format.sampleRate > 0 && std::isfinite(format.sampleRate) ? format.sampleRate : fallbackSampleRate;
    channels_ = std::max(format.channels, 1);
    interleaved_ = format.interleaved;
    analyzer_ = SpectrumAnalyzer(sampleRate_);
    lastAnalysis_ = now();
}

void AudioSpectrum::consume(AudioBufferList buffers)
{
    if (buffers.empty() || !buffers.front().data || buffers.front().byteSize == 0) {
        return;
    }
    const double at = now();
    diagnose(buffers.front(), at);
    mixDown(buffers);

    // A clock stepped backwards must not run the smoothing in reverse.
    const float dt = std::clamp(static_cast<float>(at - lastAnalysis_), 0.0f, maximumAnalysisInterval);
    const auto result = analyzer_.analyze(dt);
    if (!result) {
        return;  // still priming
    }
    lastAnalysis_ = at;
    std::lock_guard guard(lock_);
    shared_.levels = result->levels;
    if (!result->silent) {
        shared_.lastSignal = at;
    }
}

void AudioSpectrum::diagnose(const AudioBuffer& buffer, double at)
{
    ++diagnosticsCallbacks_;
    {
        std::lock_guard guard(lock_);
        shared_.lastCallback = at;
    }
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
}

void AudioSpectrum::mixDown(AudioBufferList buffers)
{
    if (interleaved_) {
        // Only the first buffer: all channels of a frame side by side.
        const auto channels = static_cast<std::size_t>(channels_);
        const float* samples = buffers.front().data;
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
