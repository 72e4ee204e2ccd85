// The mirror's cost in a whole process, on the X server named by DISPLAY (mirror_bench.py provides one):
// the opened notch in a real window, rendered with OpenGL on whatever GL the environment picks (Mesa's
// software rasteriser in the bench), the real camera session fed by the 1280 × 720, 30 fps test camera
// through the camera's frame carrier into the view's one picture.
//
//   reference   the opened notch redrawn 30 times a second without a picture (what any 30 fps change of the
//               sheet costs)
//   mirror      the camera running: CPU of all threads as a share of one core, and the frames drawn
//   closed      after the close: frames produced, frames drawn, and the wakeups of the camera's threads
//               (the camera queue, and the Qt camera adapter's own thread after a start on this machine)
#include "FrameProducingCamera.h"
#include "Mirror/Camera.h"
#include "Music/NowPlaying.h"
#include "Notch/NotchModel.h"
#include "Notch/Views.h"
#include "base/Clock.h"
#include "platform/linux/qt/QtCameraDevice.h"
#include "platform/linux/qt/QtMainQueue.h"
#include "support/FakeChildProcess.h"
#include "support/FakeImageCodec.h"
#include "support/FakeNowPlayingPorts.h"
#include "support/MemorySettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QVideoSink>

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>

using namespace nolta;
using namespace nolta::testing;

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](timeval t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::set<std::string> threads()
{
    std::set<std::string> ids;
    for (const QString& id : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ids.insert(id.toStdString());
    }
    return ids;
}

long contextSwitches(const std::set<std::string>& ids)
{
    long total = 0;
    for (const auto& id : ids) {
        std::ifstream status("/proc/self/task/" + id + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                total += std::stol(line.substr(line.find(':') + 1));
            }
        }
    }
    return total;
}

// The event loop for `seconds`, sleeping whenever nothing is due, as the program's own loop does.
void runFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

bool runUntil(const std::function<bool()>& done, double seconds = 10)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < seconds * 1000) {
        runFor(0.02);
    }
    return done();
}

struct Measured {
    double cpuShare;
    double framesDrawn;
};

Measured measure(QQuickWindow& window, double seconds)
{
    int drawn = 0;
    auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++drawn; });
    QElapsedTimer wall;
    const double before = cpuSeconds();
    wall.start();
    runFor(seconds);
    const double elapsed = wall.elapsed() / 1000.0;
    const double used = cpuSeconds() - before;
    QObject::disconnect(connection);
    return {used / elapsed, drawn / elapsed};
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10;

    QtMainQueue mainQueue;
    FakeChildProcessLauncher processes;
    FakeImageCodec imageCodec;
    FakeNowPlayingPorts nowPlayingPorts;
    MemorySettings settings;
    auto nowPlaying = std::make_shared<NowPlaying>(
        nowPlayingPorts.platform(SystemClock::shared(), mainQueue, processes, imageCodec));
    auto model = std::make_shared<NotchModel>(NotchGeometry{{0, 0, 1920, 1080}, {190, 32}, false}, nowPlaying, settings);

    const auto threadsBefore = threads();
    auto device = std::make_shared<FrameProducingCamera>();
    auto camera = std::make_shared<Camera>(CameraPlatform{mainQueue, device});
    std::set<std::string> cameraThreads;
    for (const auto& id : threads()) {
        if (!threadsBefore.count(id)) {
            cameraThreads.insert(id);
        }
    }

    QQmlEngine engine;
    QQuickWindow window;
    window.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.setColor(Qt::transparent);
    window.setGeometry((1920 - 884) / 2, 0, 884, 222);
    NotchRootViewInputs inputs{model, nowPlaying};
    inputs.camera = camera;
    QQuickItem* root = createNotchRootView(engine, inputs, window.contentItem());
    if (!root) {
        std::fprintf(stderr, "mirror_view: the root view does not load\n");
        return 1;
    }
    QObject::connect(device->frames(), &QtCameraFrames::frameArrived, cameraPictureSinkOf(*root),
                     &QVideoSink::setVideoFrame);
    window.show();
    model->setIsOpen(true);
    runFor(1.5);

    // The reference: the same sheet redrawn at the camera's rate, without a picture.
    QTimer redraw;
    redraw.setInterval(1000 / FrameProducingCamera::framesPerSecond);
    QObject::connect(&redraw, &QTimer::timeout, &window, &QQuickWindow::update);
    redraw.start();
    runFor(1);
    const Measured reference = measure(window, seconds);
    redraw.stop();

    camera->start();
    if (!runUntil([&] { return camera->status() == Camera::Status::running && device->producedFrames() > 30; })) {
        std::fprintf(stderr, "mirror_view: the camera does not run\n");
        return 1;
    }
    const int producedBefore = device->producedFrames();
    const Measured mirror = measure(window, seconds);
    const int produced = device->producedFrames() - producedBefore;

    camera->stop();
    model->setIsOpen(false);
    runFor(1.5);
    // The real adapter too, started and stopped once; on a machine without a camera it finds none.
    const auto beforeAdapter = threads();
    auto qtDevice = std::make_shared<QtCameraDevice>();
    auto qtCamera = std::make_shared<Camera>(CameraPlatform{mainQueue, qtDevice});
    for (const auto& id : threads()) {
        if (!beforeAdapter.count(id)) {
            cameraThreads.insert(id);
        }
    }
    qtCamera->start();
    runUntil([&] { return qtCamera->status() != Camera::Status::starting; });
    qtCamera->stop();
    runFor(1.5);
    const int producedClosed = device->producedFrames();
    const long switchesClosed = contextSwitches(cameraThreads);
    const Measured closed = measure(window, seconds);
    const long cameraWakeups = contextSwitches(cameraThreads) - switchesClosed;

    std::printf("reference, the opened notch redrawn at 30 fps without a picture: %.2f %% of one core, %.1f frames/s\n",
                100 * reference.cpuShare, reference.framesDrawn);
    std::printf("mirror running, 1280 x 720 at 30 fps: %.2f %% of one core (%.2f x the reference), %.1f frames/s drawn, "
                "%.1f frames/s produced\n",
                100 * mirror.cpuShare, mirror.cpuShare / reference.cpuShare, mirror.framesDrawn, produced / seconds);
    std::printf("closed: %d frames produced, %.1f frames/s drawn, %ld wakeups of the %zu camera threads in %.0f s "
                "(real adapter: %s), %.2f %% of one core\n",
                device->producedFrames() - producedClosed, closed.framesDrawn, cameraWakeups, cameraThreads.size(),
                seconds, qtCamera->status() == Camera::Status::unavailable ? "no camera here" : "a camera",
                100 * closed.cpuShare);
    delete root;
    return 0;
}
