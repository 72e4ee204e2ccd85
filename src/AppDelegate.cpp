/*
 * Ties the program's objects to the event loop. The constructor only hooks up termination signals,
 * the end of the loop and a zero-delay timer; the first loop pass then builds platform, Wayland
 * menus, views and controller in that order, because each later one borrows from those before it.
 * Teardown runs the other way. Signals reach the loop through a pipe, so they end the program by
 * the same quit path as any other request.
 */
#include "AppDelegate.h"

#include "NoltaLog.h"
#include "Notch/NotchController.h"
#include "Notch/QtNotchViews.h"
#include "platform/linux/GnomeAccessibility.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/dbus/DBusNotifications.h"
#include "platform/linux/qt/PanelPlaces.h"
#include "platform/linux/qt/PicturePanel.h"
#include "platform/linux/qt/QtCameraDevice.h"
#include "platform/linux/wayland/WaylandMenus.h"
#include "platform/linux/xdg/XdgLoginItems.h"
#include "ui/MenuPresenter.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QVideoSink>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace nolta {

namespace {

// At file scope because a signal handler gets no context argument. Index 0 is the read end, index
// 1 the write end.
int signalPipe[2] = {-1, -1};

// Only what is safe inside a signal handler: one byte into the pipe.
void onTerminationSignal(int signal)
{
    // The handler may interrupt code that is about to read its own errno, which write can
    // overwrite.
    const int savedErrno = errno;
    const char byte = char(signal);
    // A failed write on a full pipe loses nothing: the unread bytes already wake the notifier.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

// The edge light's windows paint its glow themselves.
QtNotchViews::PicturePlace bandPicture(const PanelPlaces& places, Panel& panel)
{
    auto* bands = places.picturePanel(panel);
    // A panel without a picture panel gets an empty place, with no context and no setters.
    if (!bands) {
        return {};
    }
    // The setters hold the bare pointer, so they must not be called once the panel is gone.
    return {&bands->context(),
            [bands](const QImage& ninePatch, int border) { bands->setPicture(ninePatch, border); },
            [bands](double opacity, double scale) { bands->setPictureLook(opacity, scale); }};
}

}  // namespace

AppDelegate::AppDelegate(QCoreApplication& application, std::unique_ptr<DBusNotifications> notifications)
    : notifications_(std::move(notifications))
{
    // A signal that arrives before the loop runs waits as a byte in the pipe and is handled once
    // it does.
    watchTerminationSignals();
    connect(&application, &QCoreApplication::aboutToQuit, this, [this] { onAboutToQuit(); });
    QTimer::singleShot(0, this, [this] { onEventLoopStarted(); });
}

AppDelegate::~AppDelegate()
{
    // The controller holds references into the views' host and the platform's adapters, the views into
    // the adapters.
    controller_.reset();
    waylandMenus_.reset();
    views_.reset();
    platform_.reset();
}

void AppDelegate::onEventLoopStarted()
{
    NoltaLog::write("Nolta " NOLTA_VERSION " startet");
    // notifications_ is empty from here on; the platform owns the bus name's holder.
    platform_ = std::make_unique<LinuxPlatform>(std::move(notifications_));
    if (platform_->onWaylandLayerShell()) {
        NoltaLog::write("Anzeige: Wayland mit Layer-Shell");
        platform_->whenLayerShellLost([this] {
            NoltaLog::write("Anzeige: keine Layer-Shell mehr, Nolta startet neu über XWayland");
            // Set before quitting, so the answer is ready when the loop has ended.
            againThroughXWayland_ = true;
            QCoreApplication::quit();
        });
    } else if (platform_->onXWayland()) {
        NoltaLog::write("Anzeige: XWayland erkannt");
    } else {
        NoltaLog::write("Anzeige: X11");
    }
    MenuPresenter presentMenu;
    // Without Wayland panels presentMenu stays empty and is handed to the views that way.
    if (auto* panels = platform_->waylandPanels()) {
        waylandMenus_ = std::make_unique<WaylandMenus>(*panels, platform_->appEvents());
        presentMenu = [menus = waylandMenus_.get()](QMenu& menu, QPointF at) { menus->popup(menu, at); };
    }
    QtCameraFrames* frames = platform_->camera().frames();
    const PanelPlaces& places = platform_->panelPlaces();
    views_ = std::make_unique<QtNotchViews>([&places](Panel& panel) { return places.viewPlaces(panel); },
                                            platform_->loginItems(),
                                            platform_->accessibility(), platform_->pool(), [frames](QVideoSink& sink) {
                                                // With the sink as receiver, Qt drops the connection
                                                // when the sink is destroyed.
                                                QObject::connect(frames, &QtCameraFrames::frameArrived, &sink,
                                                                 &QVideoSink::setVideoFrame);
                                            },
                                            [&places](Panel& panel) { return bandPicture(places, panel); },
                                            std::move(presentMenu));
    auto controller = NotchController::create({platform_->notchPlatform(), *views_});
    controller->start();
    // Stored only after start has returned, so a non-null controller_ means a started one.
    controller_ = std::move(controller);
    platform_->notifications().whenNameTaken([] {
        // The bus came back with another Nolta on it: this session has its notch.
        NoltaLog::write("Nolta läuft schon in dieser Sitzung");
        QCoreApplication::quit();
    });
}

void AppDelegate::onAboutToQuit()
{
    // Null when the quit came before the controller was stored.
    if (controller_) {
        controller_->stop();
    }
}

void AppDelegate::watchTerminationSignals()
{
    // Non-blocking for both ends: the handler cannot hang on a full pipe, and the draining loop
    // below ends instead of waiting.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;  // the default actions stay: better an abrupt end than none
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [] {
        char bytes[16];
        // Bytes left behind would activate the notifier again; several signals at once end in one
        // quit.
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        QCoreApplication::quit();
    });
    // Installed last, when the pipe exists and is being read.
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace nolta
