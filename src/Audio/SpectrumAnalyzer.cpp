#include "Audio/SpectrumAnalyzer.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>

namespace nolta {

namespace {

constexpr std::size_t N = SpectrumAnalyzer::frameLength;

// One plan for the whole process: FFTW's planner is not thread-safe, its execute functions are. Every
// analyzer runs it on its own arrays through the new-array interface. Estimated, not measured: measuring
// takes about 0.2 s at start-up for a transform only about 5 % faster.
struct Transform {
    fftwf_plan plan;
    std::array<float, N> window;

    Transform()
    {
        float* in = fftwf_alloc_real(N);
        fftwf_complex* out = fftwf_alloc_complex(N / 2 + 1);
        plan = fftwf_plan_dft_r2c_1d(static_cast<int>(N), in, out, FFTW_ESTIMATE);
        fftwf_free(out);
        fftwf_free(in);
        if (!plan) {
            std::abort();
        }
        // Periodic Hann: divisor N, so w[0] = 0 and w[N/2] = 1.
        for (std::size_t n = 0; n < N; ++n) {
            window[n] = static_cast<float>(0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * double(n) / double(N))));
        }
    }
};

const Transform& transform()
{
    static const Transform shared;
    return shared;
}

// Separate arrays of a fixed length, so the compiler vectorizes it without run-time checks.
__attribute__((target_clones("avx2", "default"))) void applyWindow(const float* __restrict samples, const float* __restrict window, float* __restrict out)
{
    for (std::size_t k = 0; k < N; ++k) {
        out[k] = samples[k] * window[k];
    }
}

// Σ x² over interleaved re, im values, which is Σ |X[k]|² over their bins. Four independent vector sums
// keep the adds from waiting on each other.
__attribute__((target_clones("avx2", "default"))) float sumOfSquares(const float* values, std::size_t count)
{
    using Vector = float __attribute__((vector_size(16)));
    constexpr std::size_t width = 4;
    auto load = [&](std::size_t at) {
        Vector v;
        std::memcpy(&v, values + at, sizeof v);
        return v;
    };
    Vector a{}, b{}, c{}, d{};
    std::size_t k = 0;
    for (; k + 4 * width <= count; k += 4 * width) {
        const Vector x0 = load(k), x1 = load(k + width), x2 = load(k + 2 * width), x3 = load(k + 3 * width);
        a += x0 * x0;
        b += x1 * x1;
        c += x2 * x2;
        d += x3 * x3;
    }
    const Vector total = (a + b) + (c + d);
    float sum = (total[0] + total[1]) + (total[2] + total[3]);
    for (; k < count; ++k) {
        sum += values[k] * values[k];
    }
    return sum;
}

long long binIndex(double quotient)
{
    // A rate that makes the quotient unrepresentable is the caller's fault.
    if (!std::isfinite(quotient) || std::abs(quotient) >= 9.2e18) {
        std::abort();
    }
    return static_cast<long long>(quotient);
}

}  // namespace

SpectrumAnalyzer::SpectrumAnalyzer(double sampleRate) : sampleRate_(sampleRate)
{
    if (!(sampleRate > 0) || !std::isfinite(sampleRate)) {
        std::abort();
    }
    const double width = sampleRate * 0x1p-12;
    for (std::size_t i = 0; i < bandCount; ++i) {
        const long long a = binIndex(std::ceil(bands[i].lower / width));
        const long long b = binIndex(std::ceil(bands[i].upper / width)) - 1;
        // At 8000 Hz and below the top band starts above the last usable bin; it is held at that bin.
        const long long first = std::min<long long>(std::max<long long>(a, 1), lastUsableBin);
        const long long last = std::max(first, std::min<long long>(b, lastUsableBin));
        binRanges_[i] = {static_cast<int>(first), static_cast<int>(last)};
    }
    averageDB_.fill(std::numeric_limits<float>::quiet_NaN());
    transform();
}

std::optional<SpectrumAnalyzer::Result> SpectrumAnalyzer::analyze(float dt)
{
    if (samplesSeen_ < N) {
        return std::nullopt;
    }
    const Transform& t = transform();

    applyWindow(ring_.data() + ringIndex_, t.window.data(), frame_.data());  // oldest sample first
    fftwf_execute_dft_r2c(t.plan, frame_.data(), reinterpret_cast<fftwf_complex*>(spectrum_.data()));

    const float g = 1.0f - std::exp(-dt / 1.5f);
    const float attack = std::exp(-dt / 0.025f);
    const float release = std::exp(-dt / 0.16f);

    Result result;
    float total = 0;
    for (std::size_t i = 0; i < bandCount; ++i) {
        const auto [first, last] = binRanges_[i];
        const float sum = sumOfSquares(spectrum_.data() + 2 * first, 2 * static_cast<std::size_t>(last - first + 1));
        // FFTW yields X[k]; the levels are defined on 2·X[k], hence 4·|X[k]|².
        const float power = 4.0f * sum;

        const float d = 10.0f * std::log10(power + 1e-12f);
        float& average = averageDB_[i];
        if (std::isnan(average) || d - average > 40.0f) {
            average = d;
        }
        average += g * (d - average);
        float target = (d - average) / 14.0f + 0.4f;
        target = target > 0 ? std::min(target, 1.0f) : 0.0f;  // NaN from a bad sample counts as 0
        const float c = smoothed_[i] < target ? attack : release;
        smoothed_[i] += (target - smoothed_[i]) * (1.0f - c);
        total += power;
    }
    result.silent = 10.0f * std::log10(total + 1e-12f) < -10.0f;
    if (result.silent) {
        for (float& level : smoothed_) {
            level *= 0.85f;
        }
    }
    result.levels = smoothed_;
    return result;
}

}  // namespace nolta
