// Cost of one relay line through consume and apply: a track line carrying a 1 MiB cover (goal ≤ 10 ms,
// the cover's decode excluded: the decoder hands back a fixed image) and an everyday line without one.
// The line reader alone on both lines, read in place and copied, against nlohmann-json's parse of the same
// lines in the same run, and a plain copy of the cover line.
#include "Music/NowPlaying.h"
#include "Music/RelayLine.h"
#include "base/Base64.h"
#include "support/FakeChildProcess.h"
#include "support/FakeImageCodec.h"
#include "support/FakeNowPlayingPorts.h"
#include "support/ManualClock.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

using namespace nolta;
using namespace nolta::testing;

namespace {

constexpr std::size_t pipeChunk = 64 * 1024;  // what one read of the relay's pipe returns at most

// A relay line as the relay writes it: keys in order, every "/" escaped.
std::string trackLine(const std::string& title, std::size_t coverBytes)
{
    std::string line = R"({"album":"Album","artist":"Artist",)";
    if (coverBytes > 0) {
        std::vector<std::uint8_t> cover(coverBytes);
        std::mt19937 random(1);
        for (auto& b : cover) b = static_cast<std::uint8_t>(random());
        line += R"("artwork":")";
        for (char c : Base64::encode(cover)) {
            if (c == '/') line += '\\';
            line += c;
        }
        line += R"(",)";
    }
    line += R"("duration":215.5,"elapsed":12.25,"pid":4242,"playing":1,"rate":1,"timestamp":1766360000.125,)"
            R"("title":")" + title + R"("})" "\n";
    return line;
}

struct Relay {
    ManualClock clock;
    ManualMainQueue queue{clock};
    FakeChildProcessLauncher processes;
    FakeImageCodec images;
    FakeNowPlayingPorts ports;
    std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("nolta-bench-" + std::to_string(::getpid()));
    std::shared_ptr<NowPlaying> model;

    Relay()
    {
        images.signature = "";
        images.fixedImage = std::make_shared<const Image>(Image{1, 1, {0, 0, 0, 255}});
        std::filesystem::create_directories(directory);
        std::ofstream(directory / "playback-relay.pl") << "# loader\n";
        model = std::make_shared<NowPlaying>(
            ports.platform(clock, queue, processes, images, RelayCommandLine::inResourceDirectory(directory.string())));
        model->start();
    }
    ~Relay() { std::filesystem::remove_all(directory); }

    void write(const std::string& line)
    {
        for (std::size_t at = 0; at < line.size(); at += pipeChunk) {
            processes.last().write(std::string_view(line).substr(at, pipeChunk));
        }
    }
};

void BM_ConsumeTrackLineWithCover(benchmark::State& state)
{
    Relay relay;
    const std::string lines[] = {trackLine("One", 1 << 20), trackLine("Two", 1 << 20)};
    std::size_t n = 0;
    for (auto _ : state) {
        relay.write(lines[n++ % 2]);
        // The decode runs on the cover queue; with the fixed image it costs next to nothing.
        relay.ports.covers.runAll();
        relay.queue.runPending();
    }
    if (relay.images.decodeCalls != static_cast<int>(n) || relay.model->title() != (n % 2 ? "One" : "Two")) {
        state.SkipWithError("the lines were not applied");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(n * lines[0].size()));
}
BENCHMARK(BM_ConsumeTrackLineWithCover)->Unit(benchmark::kMillisecond);

void BM_ConsumeTrackLine(benchmark::State& state)
{
    Relay relay;
    const std::string lines[] = {trackLine("One", 0), trackLine("Two", 0)};
    std::size_t n = 0;
    for (auto _ : state) {
        relay.write(lines[n++ % 2]);
    }
    if (relay.model->title() != (n % 2 ? "One" : "Two")) {
        state.SkipWithError("the lines were not applied");
    }
}
BENCHMARK(BM_ConsumeTrackLine)->Unit(benchmark::kMicrosecond);

// The line as the pipe reader hands it over, followed by the padding the reader may look at.
struct PaddedLine {
    std::string bytes;
    std::size_t length;
    explicit PaddedLine(std::string line)
    {
        line.pop_back();  // the newline
        length = line.size();
        bytes = std::move(line) + std::string(relayLinePadding, ' ');
    }
    std::string_view line() const { return std::string_view(bytes.data(), length); }
};

void BM_ReadLine(benchmark::State& state, std::size_t coverBytes, bool inPlace)
{
    const PaddedLine padded(trackLine("One", coverBytes));
    const std::size_t readable = inPlace ? padded.bytes.size() : 0;
    for (auto _ : state) {
        auto line = parseRelayLine(padded.line(), readable);
        if (!line || !line->title) {
            state.SkipWithError("the line was not read");
            break;
        }
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK_CAPTURE(BM_ReadLine, CoverLineInPlace, 1 << 20, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadLine, CoverLineCopied, 1 << 20, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadLine, TrackLineInPlace, 0, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadLine, TrackLineCopied, 0, false)->Unit(benchmark::kMicrosecond);

void BM_Reference_StandardJsonParse(benchmark::State& state, std::size_t coverBytes)
{
    const PaddedLine padded(trackLine("One", coverBytes));
    for (auto _ : state) {
        auto value = nlohmann::json::parse(padded.line(), nullptr, false);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK_CAPTURE(BM_Reference_StandardJsonParse, CoverLine, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Reference_StandardJsonParse, TrackLine, 0)->Unit(benchmark::kMicrosecond);

void BM_Reference_CopyOfTheCoverLine(benchmark::State& state)
{
    const std::string line = trackLine("One", 1 << 20);
    std::string copy(line.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), line.data(), line.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Reference_CopyOfTheCoverLine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
