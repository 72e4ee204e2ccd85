// The shelf's share of opening the notch: the notch opened (content made, 0.5 s of its animation drawn at
// 16 ms a frame, on the main thread as the basic render loop does it) with an empty shelf, the reference,
// and with 30 entries whose pictures are cached, as on every opening after the first. "worst_frame_ms" is
// the main thread's CPU time of the costliest frame of an opening (the one that makes the content; the
// rasteriser's own threads are not counted), so other load on the machine does not count; the shelf's
// work is the difference to the reference. Needs an X server: xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/shelf_view
#include "ManualAnimationDriver.h"
#include "Music/NowPlaying.h"
#include "Notch/NotchModel.h"
#include "Shelf/ShelfStore.h"
#include "support/FakeChildProcess.h"
#include "support/FakeImageCodec.h"
#include "support/FakeNowPlayingPorts.h"
#include "support/FakeThumbnailer.h"
#include "support/FakeWorkspace.h"
#include "support/ManualClock.h"
#include "support/MemorySettings.h"
#include "support/TemporaryFolder.h"
#include "ui/Views.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <ctime>

using namespace nolta;
using namespace nolta::testing;

namespace {

struct OpenNotch {
    ManualAnimationDriver animations;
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

    explicit OpenNotch(int entries)
    {
        std::vector<std::string> urls;
        for (int i = 0; i < entries; ++i) {
            const auto file = folder.path() / ("Dokument mit einem längeren Namen " + std::to_string(i) + ".pdf");
            writeFile(file, "x");
            urls.push_back("file://" + file.string());
        }
        shelf->add(urls);
        window.setFlags(Qt::FramelessWindowHint);
        window.setGeometry((1920 - 884) / 2, 0, 884, 222);
        window.show();
        QObject::connect(&window, &QQuickWindow::frameSwapped, [this] { swapped = true; });
        NotchRootViewInputs inputs{model, nowPlaying, nullptr, nullptr};
        inputs.shelf = shelf;
        inputs.workspace = &workspace;
        root = createNotchRootView(engine, inputs, window.contentItem());
        // The first opening asks for the pictures; they are cached from then on.
        open();
        auto picture = std::make_shared<Image>();
        picture->width = picture->height = 224;
        picture->rgba.assign(224 * 224 * 4, 0xc0);
        for (auto& request : thumbnailer.takeRequests()) {
            request.done(picture);
        }
        queue.runPending();
        close();
    }
    ~OpenNotch() { delete root; }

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
    static double threadSeconds()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    }
    // Opens the notch; returns the main thread's CPU seconds of the costliest frame.
    double open()
    {
        double worst = 0;
        const double start = threadSeconds();
        model->setIsOpen(true);
        for (int i = 0; i < 32; ++i) {
            const double begin = i == 0 ? start : threadSeconds();
            animations.advance(0.016);
            frame();
            worst = std::max(worst, threadSeconds() - begin);
        }
        return worst;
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

void openTheNotch(benchmark::State& state)
{
    OpenNotch notch(static_cast<int>(state.range(0)));
    double worst = 0;
    for (auto _ : state) {
        worst = std::max(worst, notch.open());
        state.PauseTiming();
        notch.close();
        state.ResumeTiming();
    }
    state.counters["worst_frame_ms"] = worst * 1000;
}
BENCHMARK(openTheNotch)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QSG_RENDER_LOOP", "basic");
    qputenv("QSG_RHI_BACKEND", "opengl");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
