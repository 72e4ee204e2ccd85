#include "AppDelegate.h"
#include "NoltaLog.h"
#include "Notch/NotchController.h"
#include "platform/linux/InstanceLock.h"
#include "platform/linux/ProcessEnvironment.h"
#include "platform/linux/dbus/DBusNotifications.h"

#include <QApplication>

#include <csignal>
#include <malloc.h>
#include <optional>

int main(int argc, char** argv)
{
    // Before anything else, while this is the process's only thread: from here on the environment is only read.
    nolta::ProcessEnvironment::prepare();

    // One Nolta per desktop session, as its session bus tells: the running one owns the bus name, asked for
    // once it listens, and a second start (autostart and a click in the menu) asks it to open its notch
    // instead of showing a second set of windows, and ends without an error. Without a bus a lock per
    // display decides.
    using nolta::NotchController;
    auto notifications = std::make_unique<nolta::DBusNotifications>();
    std::optional<nolta::InstanceLock> lock;
    using Claim = nolta::DBusNotifications::Claim;
    switch (notifications->claim(nolta::AppDelegate::busName,
                                 {NotchController::openNotification, NotchController::closeNotification,
                                  NotchController::ringLightNotification},
                                 NotchController::openNotification)) {
    case Claim::taken:
        return 0;
    case Claim::ours:
        break;
    case Claim::noBus:
        lock.emplace(nolta::InstanceLock::acquire(nolta::InstanceLock::defaultPath()));
        if (lock->state() == nolta::InstanceLock::State::heldElsewhere) {
            return 0;
        }
        break;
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
    QApplication::setApplicationVersion(QStringLiteral(NOLTA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("nolta"));
    // There is no main window: the panels come and go without ending the program.
    QApplication::setQuitOnLastWindowClosed(false);

    nolta::AppDelegate delegate(application, std::move(notifications));
    application.exec();
    nolta::NoltaLog::flush();
    return 0;
}
