#include "AppDelegate.h"
#include "NoltaLog.h"

#include <QApplication>

#include <csignal>
#include <malloc.h>

int main(int argc, char** argv)
{
    // Every adapter speaks X11; under Wayland the program runs through XWayland, also in a session that
    // asks Qt programs for Wayland.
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
