#pragma once

#include <QObject>

#include <memory>

class QCoreApplication;

namespace nolta {

class LinuxPlatform;
class NotchController;

// Creates and starts the controller once the event loop runs, and stops it when the application is about
// to quit. SIGTERM, SIGINT and SIGHUP quit the event loop the normal way, so the stop always runs.
class AppDelegate final : public QObject {
public:
    explicit AppDelegate(QCoreApplication& application);
    ~AppDelegate() override;

private:
    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    void watchTerminationSignals();

    std::unique_ptr<LinuxPlatform> platform_;
    std::shared_ptr<NotchController> controller_;
};

}  // namespace nolta
