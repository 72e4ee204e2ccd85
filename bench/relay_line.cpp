// The relay's build of one line: a track line carrying a new 1 MiB cover (goal ≤ 10 ms per line), and the
// 2 s poll of unchanged playback with that cover (hash and duplicate check only). Reference in the same run:
// a plain copy of the finished cover line.
#include "LineBuilder.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace nolta;

namespace {

ArtworkBytes cover()
{
    static const ArtworkBytes bytes = [] {
        auto b = std::make_shared<std::vector<std::uint8_t>>(1 << 20);
        std::mt19937 random(1);
        for (auto& x : *b) {
            x = static_cast<std::uint8_t>(random());
        }
        return ArtworkBytes(std::move(b));
    }();
    return bytes;
}

NowPlayingInfo track(const char* title)
{
    NowPlayingInfo info;
    info.title = title;
    info.artist = "Artist / Band";
    info.album = "Album";
    info.duration = 215.5;
    info.elapsed = 12.25;
    info.rate = 1;
    info.timestamp = 1766360000.125;
    info.artwork = cover();
    return info;
}

void BM_TrackLineWithNewCover(benchmark::State& state)
{
    const NowPlayingInfo info = track("One");
    std::size_t bytes = 0;
    for (auto _ : state) {
        LineBuilder builder;  // a fresh relay: its first line carries the cover
        const auto line = builder.build(info, true, 4242, 1766360001.0);
        bytes += line->size();
        benchmark::DoNotOptimize(line->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_TrackLineWithNewCover)->Unit(benchmark::kMillisecond);

void BM_UnchangedPollWithCover(benchmark::State& state)
{
    const NowPlayingInfo info = track("One");
    LineBuilder builder;
    builder.build(info, true, 4242, 1766360001.0);
    builder.build(info, true, 4242, 1766360001.0);  // the line without the cover
    for (auto _ : state) {
        auto line = builder.build(info, true, 4242, 1766360001.0);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_UnchangedPollWithCover)->Unit(benchmark::kMicrosecond);

void BM_ReferenceCopyOfTheCoverLine(benchmark::State& state)
{
    LineBuilder builder;
    const std::string line(*builder.build(track("One"), true, 4242, 1766360001.0));
    for (auto _ : state) {
        std::string copy = line;
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_ReferenceCopyOfTheCoverLine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
