// The accent colour of a decoded cover: the mean of every pixel and the tint rules, on a 600 × 600 cover
// (goal ≤ 5 ms) and a 3000 × 3000 one (goal ≤ 60 ms). The decode is not measured: the pictures are made
// once, as a photo-like gradient with noise. Reference in the same run: a plain copy of the same pixels.
#include "Music/AccentColor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <random>

using namespace nolta;

namespace {

const Image& cover(int side)
{
    static std::map<int, Image> made;
    auto [it, inserted] = made.try_emplace(side);
    if (inserted) {
        Image& image = it->second;
        image.width = image.height = side;
        image.rgba.resize(static_cast<std::size_t>(side) * side * 4);
        std::mt19937 random(static_cast<unsigned>(side));
        std::size_t i = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const unsigned noise = random() & 31;
                image.rgba[i++] = static_cast<std::uint8_t>(x * 200 / side + noise);
                image.rgba[i++] = static_cast<std::uint8_t>(y * 120 / side + noise);
                image.rgba[i++] = static_cast<std::uint8_t>(60 + noise);
                image.rgba[i++] = 255;
            }
        }
    }
    return it->second;
}

void BM_AccentColor(benchmark::State& state)
{
    const Image& image = cover(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(accentColor(image));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.rgba.size()));
}
BENCHMARK(BM_AccentColor)->Arg(600)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_CopyOfThePixels(benchmark::State& state)
{
    const Image& image = cover(static_cast<int>(state.range(0)));
    std::vector<std::uint8_t> copy(image.rgba.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), image.rgba.data(), copy.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.rgba.size()));
}
BENCHMARK(BM_CopyOfThePixels)->Arg(600)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
