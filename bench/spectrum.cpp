// One analysis of the level meter against the bare 4096-point real transform it is built on, in the same run.
#include "AllocationCounter.h"
#include "Audio/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdint>

namespace {

constexpr int N = static_cast<int>(nolta::SpectrumAnalyzer::frameLength);

float noiseSample(std::uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return 0.3f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
}

// The reference: FFTW's r2c of 4096 with the analyzer's planning flags, nothing around it.
void BM_BareTransform(benchmark::State& state)
{
    float* in = fftwf_alloc_real(N);
    fftwf_complex* out = fftwf_alloc_complex(N / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(N, in, out, FFTW_ESTIMATE);
    std::uint32_t seed = 1;
    for (int i = 0; i < N; ++i) {
        in[i] = noiseSample(seed);
    }
    for (auto _ : state) {
        fftwf_execute_dft_r2c(plan, in, out);
        benchmark::DoNotOptimize(out[7][0]);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
}
BENCHMARK(BM_BareTransform);

// The whole analysis: unroll and window the ring, transform, band sums, dB, smoothing.
void BM_Analyze(benchmark::State& state)
{
    nolta::SpectrumAnalyzer analyzer(48000);
    std::uint32_t seed = 1;
    for (int i = 0; i < N + state.range(0); ++i) {  // a ring that wraps, as it does while the tap runs
        analyzer.push(noiseSample(seed));
    }
    const long before = allocationCount();
    for (auto _ : state) {
        auto result = analyzer.analyze(0.02f);
        benchmark::DoNotOptimize(result);
    }
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocationCount() - before),
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Analyze)->Arg(0)->Arg(1000)->Arg(2048)->Arg(3001);

}  // namespace

BENCHMARK_MAIN();
