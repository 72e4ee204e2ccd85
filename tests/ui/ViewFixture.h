#pragma once

#include "ManualAnimationDriver.h"
#include "Music/NowPlayingFixture.h"
#include "Music/NowPlaying.h"
#include "Notch/NotchModel.h"
#include "Shelf/ShelfStore.h"
#include "support/FakeAccessibility.h"
#include "support/FakeChildProcess.h"
#include "support/FakeImageCodec.h"
#include "support/FakeLoginItems.h"
#include "support/FakeNowPlayingPorts.h"
#include "support/ManualClock.h"
#include "support/MemorySettings.h"
#include "support/FakeThumbnailer.h"
#include "support/FakeWorkspace.h"
#include "support/TemporaryFolder.h"
#include "ui/AnimatedValue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QtQuickTest/quicktest.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace nolta::testing {

// A real model and a real window on the private X server, animations on the test's clock, and every Qt
// warning (QML's included) counted as a failure of the test that caused it.
struct ViewFixture : ::testing::Test {
    static inline const QColor backdrop{0x33, 0x66, 0x99};

    ManualAnimationDriver animations;
    ManualClock clock;
    ManualMainQueue queue{clock};
    FakeChildProcessLauncher processes;
    FakeImageCodec imageCodec;
    FakeNowPlayingPorts nowPlayingPorts;
    ResourceDirectory relayResources;  // so a test can play the relay: start() and write lines
    MemorySettings userSettings;
    FakeLoginItems loginItems;
    FakeAccessibility accessibility;
    std::shared_ptr<NowPlaying> nowPlaying =
        std::make_shared<NowPlaying>(nowPlayingPorts.platform(clock, queue, processes, imageCodec, relayResources.relay()));
    NotchGeometry geometry{{0, 0, 1920, 1080}, {190, 32}, false};
    std::shared_ptr<NotchModel> model = std::make_shared<NotchModel>(geometry, nowPlaying, userSettings);
    TemporaryFolder folder{"nolta-views-"};
    FakeThumbnailer thumbnailer;
    FakeWorkspace workspace;
    std::shared_ptr<ShelfStore> shelf =
        std::make_shared<ShelfStore>(ShelfPlatform{queue, thumbnailer, folder.path() / "Nolta" / "ablage.json"});
    QQmlEngine engine;

    static inline QStringList* warnings = nullptr;
    QStringList recorded;
    QtMessageHandler previousHandler = nullptr;

    void SetUp() override
    {
        warnings = &recorded;
        previousHandler = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type != QtDebugMsg && type != QtInfoMsg && warnings) {
                warnings->append(text);
            }
        });
    }

    void TearDown() override
    {
        QCoreApplication::processEvents();
        qInstallMessageHandler(previousHandler);
        warnings = nullptr;
        EXPECT_TRUE(recorded.isEmpty()) << recorded.join(QLatin1Char('\n')).toStdString();
    }

    // A borderless window over the backdrop colour, shown at `x`, `y` and ready to render.
    std::unique_ptr<QQuickWindow> makeWindow(int x, int y, int width, int height)
    {
        auto window = std::make_unique<QQuickWindow>();
        window->setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        window->setColor(backdrop);
        window->setGeometry(x, y, width, height);
        window->show();
        EXPECT_TRUE(waitFor([&] { return window->isExposed(); }));
        return window;
    }

    // Writes one relay line and lets its cover be decoded and applied.
    void relayLine(std::string_view line)
    {
        if (processes.children.empty()) {
            nowPlaying->start();
        }
        processes.last().write(std::string(line) + "\n");
        nowPlayingPorts.covers.runAll();
        queue.runPending();
    }

    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > timeoutMs) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    // Looks through the object tree and the item tree: a Repeater's delegates are only child items.
    static bool anyMoving(QObject* root)
    {
        if (auto* value = qobject_cast<AnimatedValue*>(root); value && value->isMoving()) {
            return true;
        }
        for (QObject* child : root->children()) {
            if (anyMoving(child)) {
                return true;
            }
        }
        if (auto* item = qobject_cast<QQuickItem*>(root)) {
            for (QQuickItem* child : item->childItems()) {
                if (child->parent() != root && anyMoving(child)) {
                    return true;
                }
            }
        }
        return false;
    }

    // Runs frames until every animation under `root` rests and its window has laid out what moved (layouts
    // such as Row place their children in the next frame's polish); returns the seconds that took.
    double settle(QObject* root, double limit = 5)
    {
        double seconds = 0;
        while (anyMoving(root) && seconds < limit) {
            animations.advance(0.016);
            seconds += 0.016;
        }
        QCoreApplication::processEvents();
        if (auto* item = qobject_cast<QQuickItem*>(root); item && item->window()) {
            EXPECT_TRUE(QQuickTest::qWaitForPolish(item->window()));
        }
        EXPECT_FALSE(anyMoving(root)) << "still moving after " << limit << " s";
        return seconds;
    }

    // Saves a picture for a person to look at, when NOLTA_VIEW_SHOTS names a folder.
    static void keep(const QImage& image, const char* name)
    {
        const QByteArray folder = qgetenv("NOLTA_VIEW_SHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(folder));
            image.save(QStringLiteral("%1/%2.png").arg(QString::fromLocal8Bit(folder), QLatin1String(name)));
        }
    }
};

}  // namespace nolta::testing
