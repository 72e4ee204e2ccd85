#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QEventLoop>

#include <chrono>

namespace nolta::testing {

// The one Qt application object of a test program, created on first use: a GUI application (pictures and
// icons need one), on the offscreen platform unless the environment names another.
inline QCoreApplication& qtTestApplication()
{
    if (auto* existing = QCoreApplication::instance()) {
        return *existing;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "unit_linux";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    return application;
}

// Runs the event loop until `done` holds; false after a generous deadline.
template <class Predicate>
bool processEventsUntil(Predicate done, std::chrono::milliseconds deadline = std::chrono::seconds(10))
{
    qtTestApplication();
    const auto giveUp = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// Runs the event loop for `duration`, whatever happens.
inline void processEventsFor(std::chrono::milliseconds duration)
{
    const auto until = std::chrono::steady_clock::now() + duration;
    processEventsUntil([&] { return std::chrono::steady_clock::now() >= until; }, duration * 2);
}

}  // namespace nolta::testing
