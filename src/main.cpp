#include "AppDelegate.h"
#include "CommandLine.h"
#include "NoltaLog.h"
#include "Notch/NotchController.h"
#include "platform/linux/InstanceLock.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/ProcessEnvironment.h"
#include "platform/linux/dbus/DBusNotifications.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

using nolta::CommandLine;
using nolta::NotchController;

// The notification a request of the command line sends the running Nolta.
const char* notificationFor(CommandLine::Action action)
{
    switch (action) {
    case CommandLine::Action::close:
        return NotchController::closeNotification;
    case CommandLine::Action::toggle:
        return NotchController::toggleNotification;
    case CommandLine::Action::ringLight:
        return NotchController::ringLightNotification;
    default:
        return NotchController::openNotification;
    }
}

// The same program started again in this process, its windows X windows: the layer shell could not be had
// back. Returns only when it cannot be started.
void startAgainThroughXWayland(char** argv)
{
    const std::string chosen = std::string(nolta::LinuxPlatform::displaySystemVariable) + "=xwayland";
    const std::size_t nameLength = std::strlen(nolta::LinuxPlatform::displaySystemVariable) + 1;
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, chosen.c_str(), nameLength) != 0) {
            environment.push_back(*variable);
        }
    }
    environment.push_back(const_cast<char*>(chosen.c_str()));
    environment.push_back(nullptr);
    ::execve("/proc/self/exe", argv, environment.data());
    std::perror("nolta");
}

}  // namespace

int main(int argc, char** argv)
{
    const auto command = CommandLine::parse(argc, argv);
    switch (command.action) {
    case CommandLine::Action::help:
        std::fputs(CommandLine::help().c_str(), stdout);
        return 0;
    case CommandLine::Action::version:
        std::puts("Nolta " NOLTA_VERSION);
        return 0;
    case CommandLine::Action::error:
        std::fprintf(stderr, "%s\n„nolta --help“ zeigt die Optionen.\n", command.error.c_str());
        return 2;
    default:
        break;
    }

    // Before anything else, while this is the process's only thread: from here on the environment is only read.
    for (const auto& variable : nolta::ProcessEnvironment::chosen()) {
        nolta::ProcessEnvironment::requireOneThread(variable.name.c_str());
        ::setenv(variable.name.c_str(), variable.value.c_str(), 1);
    }

    // Closing and the ring light are for a running Nolta only; with none there is nothing to close.
    const char* request = notificationFor(command.action);
    if (command.action == CommandLine::Action::close || command.action == CommandLine::Action::ringLight) {
        if (nolta::DBusNotifications::sendToOwner(nolta::AppDelegate::busName, request) ||
            command.action == CommandLine::Action::close) {
            return 0;
        }
        std::fputs("nolta: In dieser Sitzung läuft keine Nolta.\n", stderr);
        return 1;
    }

    // One Nolta per desktop session, as its session bus tells: the running one owns the bus name, asked for
    // once it listens, and a second start (autostart and a click in the menu) hands it its request (to open
    // the notch, unless the command line asks otherwise) instead of showing a second set of windows, and
    // ends without an error. Without a bus a lock per display decides.
    auto notifications = std::make_unique<nolta::DBusNotifications>();
    std::optional<nolta::InstanceLock> lock;
    using Claim = nolta::DBusNotifications::Claim;
    switch (notifications->claim(nolta::AppDelegate::busName,
                                 {NotchController::openNotification, NotchController::closeNotification,
                                  NotchController::ringLightNotification, NotchController::toggleNotification},
                                 request)) {
    case Claim::taken:
        return 0;
    case Claim::ours:
        break;
    case Claim::noBus:
        lock.emplace(nolta::InstanceLock::acquire(nolta::InstanceLock::defaultPath()));
        if (lock->state() == nolta::InstanceLock::State::heldElsewhere) {
            if (command.action == CommandLine::Action::run) {
                return 0;
            }
            std::fputs("nolta: Ohne Sitzungsbus ist die laufende Nolta nicht erreichbar.\n", stderr);
            return 1;
        }
        break;
    }
    // This start is the session's Nolta: an open or a toggle asked for opens its notch once it is there.
    if (command.action != CommandLine::Action::run) {
        notifications->deliverHere(NotchController::openNotification);
    }

    // The software rasteriser's worker threads would each get a malloc arena of their own, which keeps
    // what a frame freed and grows with every ring light and open sheet; two arenas hold all of Nolta.
    mallopt(M_ARENA_MAX, 2);
    // A child that closed its end of a pipe must not take the program with it.
    std::signal(SIGPIPE, SIG_IGN);

    // Qt's own command-line options are not Nolta's.
    char defaultName[] = "nolta";
    char* programName = argc > 0 && argv[0] ? argv[0] : defaultName;
    int qtArgc = 1;
    char* qtArgv[] = {programName, nullptr};

    bool again = false;
    {
        QApplication application(qtArgc, qtArgv);
        QApplication::setApplicationName(QStringLiteral("Nolta"));
        QApplication::setApplicationVersion(QStringLiteral(NOLTA_VERSION));
        QApplication::setDesktopFileName(QStringLiteral("nolta"));
        // There is no main window: the panels come and go without ending the program.
        QApplication::setQuitOnLastWindowClosed(false);

        nolta::AppDelegate delegate(application, std::move(notifications));
        application.exec();
        nolta::NoltaLog::flush();
        again = delegate.startsAgainThroughXWayland();
    }
    if (again) {
        // Everything has ended as at a quit; the next start takes the lock and the bus name anew.
        nolta::NoltaLog::flush();
        lock.reset();
        startAgainThroughXWayland(argv);
        return 1;
    }
    return 0;
}
