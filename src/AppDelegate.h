#pragma once

#include <QObject>

#include <memory>

class QCoreApplication;

namespace nolta {

class DBusNotifications;
class LinuxPlatform;
class NotchController;
class QtNotchViews;
class WaylandMenus;

// The composition root: once the event loop runs it creates the platform's adapters and the views' host,
// and creates and starts the controller with them, then claims the session's bus name; it stops the
// controller when the application is about to quit. SIGTERM, SIGINT and SIGHUP quit the event loop the normal way, so the stop always runs.
class AppDelegate final : public QObject {
public:
    // The session bus name of the running Nolta: whoever owns it is the session's one.
    static constexpr const char* busName = "de.vexa.nolta";

    // `notifications` holds the session's bus name; it was claimed before Qt started.
    AppDelegate(QCoreApplication& application, std::unique_ptr<DBusNotifications> notifications);
    ~AppDelegate() override;

    // The layer shell was lost for good: main starts the program again, its windows X windows.
    bool startsAgainThroughXWayland() const { return againThroughXWayland_; }

private:
    void onEventLoopStarted();
    void onAboutToQuit();
    void watchTerminationSignals();

    std::unique_ptr<DBusNotifications> notifications_;  // until the platform takes it
    std::unique_ptr<LinuxPlatform> platform_;
    std::unique_ptr<QtNotchViews> views_;
    std::unique_ptr<WaylandMenus> waylandMenus_;  // with layer-shell windows only
    std::shared_ptr<NotchController> controller_;
    bool againThroughXWayland_ = false;
};

}  // namespace nolta
