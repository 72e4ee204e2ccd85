// The shelf's share of opening the notch, and how it grows with the shelf. An opening is the notch opened
// (content made, 0.5 s of its animation drawn at 16 ms a frame, on the main thread as the basic render loop
// does it); its cost is the main thread's CPU time ("open_cpu_ms"; the rasteriser's own threads are not
// counted, so other load on the machine does not count), "worst_frame_ms" that of its costliest frame.
//   openTheNotch/N: with N entries whose pictures are cached, as on every opening after the first;
//     N = 0 is the reference.
//   firstOpening/N: a fresh shelf of N entries opened once, its pictures asked for ("pictures_asked") and
//     landing while it shows.
//   openingGrowth: 10 and 1000 entries opened in turn in the same run; "ratio" is the 1000-entry shelf's
//     opening time over the 10-entry one's (1 would be no growth at all).
// Needs an X server: xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/shelf_view
#include "ManualAnimationDriver.h"
#include "Music/NowPlaying.h"
#include "Notch/NotchModel.h"
#include "Notch/Views.h"
#include "Shelf/ShelfStore.h"
#include "support/FakeChildProcess.h"
#include "support/FakeImageCodec.h"
#include "support/FakeNowPlayingPorts.h"
#include "support/FakeThumbnailer.h"
#include "support/FakeWorkspace.h"
#include "support/ManualClock.h"
#include "support/MemorySettings.h"
#include "support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>

using namespace nolta;
using namespace nolta::testing;

namespace {

// The files a shelf of `entries` points at, made once per size for the whole run.
const std::vector<std::string>& shelfURLs(int entries)
{
    static std::map<int, std::pair<std::unique_ptr<TemporaryFolder>, std::vector<std::string>>> made;
    auto& [folder, urls] = made[entries];
    if (!folder) {
        folder = std::make_unique<TemporaryFolder>("nolta-bench-files-");
        for (int i = 0; i < entries; ++i) {
            const auto file = folder->path() / ("Dokument mit einem längeren Namen " + std::to_string(i) + ".pdf");
            writeFile(file, "x");
            urls.push_back("file://" + file.string());
        }
    }
    return urls;
}

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct OpenNotch {
    ManualAnimationDriver& animations;
    ManualClock clock;
    ManualMainQueue queue{clock};
    FakeChildProcessLauncher processes;
    FakeImageCodec imageCodec;
    MemorySettings settings;
    FakeThumbnailer thumbnailer;
    FakeWorkspace workspace;
    TemporaryFolder folder{"nolta-bench-"};
    FakeNowPlayingPorts nowPlayingPorts;
    std::shared_ptr<NowPlaying> nowPlaying =
        std::make_shared<NowPlaying>(nowPlayingPorts.platform(clock, queue, processes, imageCodec));
    std::shared_ptr<NotchModel> model =
        std::make_shared<NotchModel>(NotchGeometry{{0, 0, 1920, 1080}, {190, 32}, false}, nowPlaying, settings);
    std::shared_ptr<ShelfStore> shelf =
        std::make_shared<ShelfStore>(ShelfPlatform{queue, thumbnailer, folder.path() / "Nolta" / "ablage.json"});
    QQmlEngine engine;
    QQuickWindow window;
    QQuickItem* root = nullptr;
    bool swapped = false;
    std::shared_ptr<const Image> picture = [] {
        auto image = std::make_shared<Image>();
        image->width = image->height = 224;
        image->rgba.assign(224 * 224 * 4, 0xc0);
        return image;
    }();

    // With `warm`, opened once and its pictures answered: they are cached from then on.
    OpenNotch(ManualAnimationDriver& frames, int entries, bool warm) : animations(frames)
    {
        shelf->add(shelfURLs(entries));
        shelf->waitUntilSaved();
        window.setFlags(Qt::FramelessWindowHint);
        window.setGeometry((1920 - 884) / 2, 0, 884, 222);
        window.show();
        QObject::connect(&window, &QQuickWindow::frameSwapped, [this] { swapped = true; });
        NotchRootViewInputs inputs{model, nowPlaying, nullptr, nullptr};
        inputs.shelf = shelf;
        inputs.workspace = &workspace;
        root = createNotchRootView(engine, inputs, window.contentItem());
        if (warm) {
            open();
            answerPictures();
            close();
        }
    }
    ~OpenNotch() { delete root; }

    int answerPictures()
    {
        auto requests = thumbnailer.takeRequests();
        for (auto& request : requests) {
            request.done(picture);
        }
        queue.runPending();
        return static_cast<int>(requests.size());
    }

    void frame()
    {
        swapped = false;
        window.update();
        QElapsedTimer waited;
        waited.start();
        while (!swapped && waited.elapsed() < 2000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    // Opens the notch: 0.5 s of frames. The main thread's CPU seconds of the whole opening and of its
    // costliest frame.
    std::pair<double, double> open(int frames = 32)
    {
        double worst = 0;
        const double start = threadSeconds();
        model->setIsOpen(true);
        for (int i = 0; i < frames; ++i) {
            const double begin = i == 0 ? start : threadSeconds();
            animations.advance(0.016);
            frame();
            worst = std::max(worst, threadSeconds() - begin);
        }
        return {threadSeconds() - start, worst};
    }
    void close()
    {
        model->setIsOpen(false);
        for (int i = 0; i < 20; ++i) {
            animations.advance(0.016);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frame();
    }
};

ManualAnimationDriver* driver = nullptr;  // main's, for every notch of the run

ManualAnimationDriver& animations() { return *driver; }

void openTheNotch(benchmark::State& state)
{
    OpenNotch notch(animations(), static_cast<int>(state.range(0)), true);
    double worst = 0;
    double total = 0;
    for (auto _ : state) {
        const auto [seconds, frame] = notch.open();
        total += seconds;
        worst = std::max(worst, frame);
        state.PauseTiming();
        notch.close();
        state.ResumeTiming();
    }
    state.counters["open_cpu_ms"] = total * 1000 / static_cast<double>(state.iterations());
    state.counters["worst_frame_ms"] = worst * 1000;
}
BENCHMARK(openTheNotch)->Arg(0)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(openTheNotch)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);

void firstOpening(benchmark::State& state)
{
    double total = 0;
    int asked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto notch = std::make_unique<OpenNotch>(animations(), static_cast<int>(state.range(0)), false);
        state.ResumeTiming();
        const double start = threadSeconds();
        notch->open(16);
        asked = notch->answerPictures();
        notch->open(16);
        total += threadSeconds() - start;
        state.PauseTiming();
        notch->close();
        notch.reset();
        state.ResumeTiming();
    }
    state.counters["open_cpu_ms"] = total * 1000 / static_cast<double>(state.iterations());
    state.counters["pictures_asked"] = asked;
}
BENCHMARK(firstOpening)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);

void openingGrowth(benchmark::State& state)
{
    OpenNotch small(animations(), 10, true);
    OpenNotch large(animations(), 1000, true);
    double smallSeconds = 0;
    double largeSeconds = 0;
    for (auto _ : state) {
        smallSeconds += small.open().first;
        state.PauseTiming();
        small.close();
        state.ResumeTiming();
        largeSeconds += large.open().first;
        state.PauseTiming();
        large.close();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["open_10_cpu_ms"] = smallSeconds * 1000 / n;
    state.counters["open_1000_cpu_ms"] = largeSeconds * 1000 / n;
    state.counters["ratio"] = largeSeconds / smallSeconds;
}
BENCHMARK(openingGrowth)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QSG_RENDER_LOOP", "basic");
    qputenv("QSG_RHI_BACKEND", "opengl");
    QApplication app(argc, argv);
    ManualAnimationDriver animationDriver;
    driver = &animationDriver;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
