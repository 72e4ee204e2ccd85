// What the views compute on the CPU: the shadow's blur on every frame of the open animation (the open
// sheet at a quarter of its size, σ = 12 points), and the ring light's glow, drawn once. The reference is
// one pass over the same plane, the least any per-frame redraw costs.
#include "Mirror/EdgeGlow.h"
#include "base/AlphaBlur.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace nolta;

namespace {

// The open sheet with the shadow's margins (804 + 72) × (182 + 72) points at 0.25 pixels per point.
constexpr int shadowWidth = 219;
constexpr int shadowHeight = 64;

std::vector<float> sheet()
{
    std::vector<float> plane(shadowWidth * shadowHeight, 0.0f);
    for (int y = 9; y < shadowHeight - 9; ++y) {
        for (int x = 9; x < shadowWidth - 9; ++x) {
            plane[y * shadowWidth + x] = 1;
        }
    }
    return plane;
}

void referencePass(benchmark::State& state)
{
    const auto source = sheet();
    for (auto _ : state) {
        std::vector<float> plane = source;
        for (float& v : plane) {
            v = 1 - v;
        }
        benchmark::DoNotOptimize(plane.data());
    }
}
BENCHMARK(referencePass);

void shadowBlurPerFrame(benchmark::State& state)
{
    const auto source = sheet();
    for (auto _ : state) {
        std::vector<float> plane = source;
        AlphaBlur::gaussian(plane, shadowWidth, shadowHeight, 12 * 0.25);
        benchmark::DoNotOptimize(plane.data());
    }
}
BENCHMARK(shadowBlurPerFrame);

void edgeGlowOnce(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(EdgeGlow::render({1, 0.96, 0.9, 1}, 1).rgba.data());
    }
}
BENCHMARK(edgeGlowOnce)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
