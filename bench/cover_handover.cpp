// The main thread's share of a new 600 × 600 cover (goal ≤ 2 ms): from the decoded image's arrival on the
// main queue to the view's new image address — the model stores cover and accent, the facade re-reads and
// announces, the address is read as QML would. The decode and the accent run on the cover queue and are
// left out (timing paused). Beside it, what the views' image loader does with the cover off the main
// thread (wrap and premultiply), and a plain copy of the 600 × 600 pixels as the reference.
#include "Music/ArtworkImageProvider.h"
#include "Music/NowPlayingFacade.h"
#include "Music/NowPlayingFixture.h"
#include "base/Base64.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace nolta;
using namespace nolta::testing;

namespace {

ImagePtr cover(std::uint8_t shade)
{
    Image image{600, 600, std::vector<std::uint8_t>(600 * 600 * 4)};
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = shade;
        image.rgba[i + 1] = std::uint8_t(i / 2400);
        image.rgba[i + 2] = std::uint8_t(255 - shade);
        image.rgba[i + 3] = 255;
    }
    return std::make_shared<const Image>(std::move(image));
}

std::string lineWithCover(int n)
{
    const std::vector<std::uint8_t> bytes{0x89, 'P', 'N', 'G', std::uint8_t(n)};
    return R"({"title":"Song","artist":"Band","duration":200,"playing":1,"artwork":")" + Base64::encode(bytes) +
           "\"}\n";
}

void BM_MainThreadShareOfANewCover(benchmark::State& state)
{
    ManualClock clock;
    ManualMainQueue queue{clock};
    FakeChildProcessLauncher processes;
    FakeImageCodec images;
    FakeNowPlayingPorts ports;
    ResourceDirectory resources;
    auto model = std::make_shared<NowPlaying>(ports.platform(clock, queue, processes, images, resources.relay()));
    model->start();
    NowPlayingFacade facade(model);
    QString shown;
    QObject::connect(&facade, &NowPlayingFacade::artworkChanged, [&] { shown = facade.artwork(); });
    const ImagePtr covers[] = {cover(40), cover(200)};
    std::size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        images.fixedImage = covers[n % 2];
        processes.last().write(lineWithCover(int(n++ % 2)));
        ports.covers.runAll();  // decode and accent, off the main thread
        state.ResumeTiming();
        queue.runPending();
        benchmark::DoNotOptimize(shown.constData());
    }
    if (model->artwork() != covers[(n - 1) % 2] || shown.isEmpty()) {
        state.SkipWithError("the cover did not reach the facade");
    }
}
BENCHMARK(BM_MainThreadShareOfANewCover)->Unit(benchmark::kMicrosecond);

void BM_LoaderThreadPreparesTheCover(benchmark::State& state)
{
    const ImagePtr image = cover(120);
    ArtworkImageProvider provider;
    const QString id = ArtworkImageProvider::urlFor(image).section(QLatin1Char('/'), -1);
    for (auto _ : state) {
        QSize size;
        QImage prepared = provider.requestImage(id, &size, QSize(192, 192));
        benchmark::DoNotOptimize(prepared.constBits());
    }
}
BENCHMARK(BM_LoaderThreadPreparesTheCover)->Unit(benchmark::kMicrosecond);

void BM_Reference_CopyOf600x600Pixels(benchmark::State& state)
{
    const ImagePtr image = cover(120);
    std::vector<std::uint8_t> copy(image->rgba.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), image->rgba.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_Reference_CopyOf600x600Pixels)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
