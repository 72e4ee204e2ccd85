#pragma once

#include <array>
#include <cstddef>
#include <optional>

namespace nolta {

// Turns the mono stream of system-audio samples into four band levels (0…1) for the level bars: the newest
// 4096 samples, windowed and transformed, each band's power in dB against its own slowly moving average,
// smoothed with a fast attack and a slower release. A plain value; used from one thread at a time.
class SpectrumAnalyzer {
public:
    static constexpr std::size_t frameLength = 4096;
    static constexpr int lastUsableBin = static_cast<int>(frameLength / 2) - 1;  // 2047
    static constexpr std::size_t bandCount = 4;

    struct BandEdges {
        double lower;
        double upper;
    };
    static constexpr std::array<BandEdges, bandCount> bands{{{20, 60}, {60, 250}, {250, 4000}, {4000, 16000}}};

    // Closed range of transform bins summed for one band.
    struct BinRange {
        int first;
        int last;
        friend bool operator==(const BinRange&, const BinRange&) = default;
    };

    struct Result {
        std::array<float, 4> levels;
        bool silent;  // the frame's total band power is below -10 dB
    };

    // `sampleRate` in Hz, positive and finite; anything else stops the program.
    explicit SpectrumAnalyzer(double sampleRate);

    void push(float sample)
    {
        ring_[ringIndex_] = sample;
        ring_[ringIndex_ + frameLength] = sample;
        ringIndex_ = (ringIndex_ + 1) & (frameLength - 1);
        ++samplesSeen_;
    }

    // `dt`: seconds since the previous analysis with a result. Nothing until 4096 samples were pushed.
    std::optional<Result> analyze(float dt);

    double sampleRate() const { return sampleRate_; }
    const std::array<BinRange, bandCount>& binRanges() const { return binRanges_; }

private:
    double sampleRate_;
    std::array<BinRange, bandCount> binRanges_;
    std::size_t ringIndex_ = 0;
    std::size_t samplesSeen_ = 0;
    std::array<float, bandCount> smoothed_{};
    std::array<float, bandCount> averageDB_;
    // Every sample is stored twice, a frame apart, so the newest frame is always one contiguous run starting
    // at the oldest sample.
    alignas(64) std::array<float, 2 * frameLength> ring_{};
    // The transform reads and writes these in place of the arrays its plan was made with, so they keep the
    // same SIMD alignment.
    alignas(64) std::array<float, frameLength> frame_;
    alignas(64) std::array<float, frameLength + 2> spectrum_;  // interleaved re, im of bins 0…2048
};

}  // namespace nolta
