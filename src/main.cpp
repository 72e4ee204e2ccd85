#include "AppDelegate.h"
#include "NoltaLog.h"
#include "Notch/NotchController.h"
#include "platform/linux/InstanceLock.h"
#include "platform/linux/dbus/DBusNotifications.h"

#include <QApplication>

#include <csignal>
#include <malloc.h>

int main(int argc, char** argv)
{
    // One Nolta per session: a second start (autostart and a click in the menu) opens the running one's
    // notch instead of showing a second set of windows, and ends without an error.
    const auto instance = nolta::InstanceLock::acquire(nolta::InstanceLock::defaultPath());
    if (instance.state() == nolta::InstanceLock::State::heldElsewhere) {
        nolta::DBusNotifications::post(nolta::NotchController::openNotification);
        return 0;
    }

    // Qt draws through X11 in every session: under Wayland through XWayland, also in a session that asks Qt
    // programs for Wayland, whether the windows are X windows or, where the compositor offers the layer
    // shell, surfaces of Nolta's own that Qt draws into offscreen. (Qt's Wayland platform failed to make its
    // offscreen surface current with Mesa's EGL, whose Wayland configurations offer window surfaces only.)
    if (const QByteArray platform = qgetenv("QT_QPA_PLATFORM"); platform.isEmpty() || platform.startsWith("wayland")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    // The software rasteriser's worker threads would each get a malloc arena of their own, which keeps
    // what a frame freed and grows with every ring light and open sheet; two arenas hold all of Nolta.
    mallopt(M_ARENA_MAX, 2);
    // A child that closed its end of a pipe must not take the program with it.
    std::signal(SIGPIPE, SIG_IGN);

    // Nolta takes no command-line options, Qt's own included.
    char defaultName[] = "nolta";
    char* programName = argc > 0 && argv[0] ? argv[0] : defaultName;
    int qtArgc = 1;
    char* qtArgv[] = {programName, nullptr};

    QApplication application(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("Nolta"));
    QApplication::setDesktopFileName(QStringLiteral("nolta"));
    // There is no main window: the panels come and go without ending the program.
    QApplication::setQuitOnLastWindowClosed(false);

    nolta::AppDelegate delegate(application);
    application.exec();
    nolta::NoltaLog::flush();
    return 0;
}
