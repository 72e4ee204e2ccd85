/*
 * Builds the platform services for a Linux desktop and lends them out as one NotchPlatform. The
 * constructor settles once whether windows are made through Wayland's layer shell or through X11,
 * and only the chosen side's pointer, event, drag and panel objects are created. From then on a
 * non-null wayland_ is the test by which the other methods pick a side. Construction order
 * matters, because later services take references or raw pointers to earlier ones. NotchPlatform
 * mostly holds references into this object, which therefore has to outlive it.
 */
#include "platform/linux/LinuxPlatform.h"

#include "base/Clock.h"
#include "base/SerialQueue.h"
#include "platform/linux/DesktopCameraPrivacySettings.h"
#include "platform/linux/GnomeAccessibility.h"
#include "platform/linux/NoHaptics.h"
#include "platform/linux/PosixChildProcess.h"
#include "platform/linux/curl/CurlHttpClient.h"
#include "platform/linux/gio/GioMusicApplicationLauncher.h"
#include "platform/linux/dbus/DBusNotifications.h"
#include "platform/linux/dbus/FreedesktopWorkspace.h"
#include "platform/linux/mpris/MprisApplications.h"
#include "platform/linux/mpris/MprisClientThread.h"
#include "platform/linux/mpris/MprisMediaCommands.h"
#include "platform/linux/pulse/PulseAudioCapture.h"
#include "platform/linux/pulse/PulseVolumeMonitor.h"
#include "platform/linux/udev/UdevBacklightMonitor.h"
#include "platform/linux/upower/UPowerMonitor.h"
#include "platform/linux/qt/MenuClickCatcher.h"
#include "platform/linux/sway/SwayOutputs.h"
#include "platform/linux/qt/QtAppEvents.h"
#include "platform/linux/qt/QtCameraDevice.h"
#include "platform/linux/qt/QtMainQueue.h"
#include "platform/linux/qt/QtImageCodec.h"
#include "platform/linux/qt/QtPanelFactory.h"
#include "platform/linux/qt/QtScreens.h"
#include "platform/linux/qt/QtThumbnailer.h"
#include "platform/linux/wayland/WaylandActivation.h"
#include "platform/linux/wayland/WaylandDisplay.h"
#include "platform/linux/wayland/WaylandInput.h"
#include "platform/linux/wayland/WaylandOutputs.h"
#include "platform/linux/wayland/WaylandPanelFactory.h"
#include "platform/linux/x11/X11DragData.h"
#include "platform/linux/x11/X11EventConnection.h"
#include "platform/linux/x11/X11EventMonitors.h"
#include "platform/linux/x11/X11MotionThinner.h"
#include "platform/linux/x11/X11PanelStack.h"
#include "platform/linux/x11/X11Pointer.h"
#include "platform/linux/xdg/IniSettings.h"
#include "platform/linux/xdg/XdgLoginItems.h"
#include "platform/linux/xdg/XdgPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QThreadPool>

#include <algorithm>

namespace nolta {

namespace {

struct QtX11 {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
};

// Borrows Qt's own X connection, which must not be closed here. When Qt does not run on X11 both
// fields keep their null values, and callers have to cope with that.
QtX11 qtX11()
{
    QtX11 x11;
    if (auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        x11.connection = native->connection();
        // The root of the screen named by DISPLAY, which Qt uses too.
        int screen = 0;
        const QByteArray display = qgetenv("DISPLAY");
        // A dot counts only after the last colon: ":1.2" gives screen 2, while in "host.example:0"
        // the dot belongs to the host name and the screen stays 0.
        if (const int dot = display.lastIndexOf('.'); dot > display.lastIndexOf(':')) {
            screen = display.mid(dot + 1).toInt();
        }
        auto roots = xcb_setup_roots_iterator(xcb_get_setup(x11.connection));
        for (int i = 0; i < screen && roots.rem; ++i) {
            xcb_screen_next(&roots);
        }
        if (roots.data) {
            x11.root = roots.data->root;
        }
    }
    return x11;
}

}  // namespace

// Either sign is enough. rfind() from position 0 is a prefix test, so "XWAYLAND0" matches and
// "DP-1" does not.
bool LinuxPlatform::isXWayland(const std::vector<std::string>& screenNames, bool waylandDisplaySet)
{
    return waylandDisplaySet || std::any_of(screenNames.begin(), screenNames.end(), [](const std::string& name) {
               return name.rfind("XWAYLAND", 0) == 0;
           });
}

LinuxPlatform::LinuxPlatform(std::unique_ptr<DBusNotifications> notifications) : notifications_(std::move(notifications))
{
    const QtX11 x11 = qtX11();
    std::vector<std::string> screenNames;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screenNames.push_back(screen->name().toStdString());
    }
    onXWayland_ = x11.connection && isXWayland(screenNames, !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    pool_ = std::make_unique<QThreadPool>();
    pool_->setObjectName(QStringLiteral("nolta.pool"));  // its threads take the pool's name
    pool_->setMaxThreadCount(QtThumbnailer::maxConcurrentLoads);
    mainQueue_ = std::make_unique<QtMainQueue>();
    screens_ = std::make_unique<QtScreens>();
    settings_ = std::make_unique<IniSettings>();
    // A non-empty environment variable outranks the stored setting for this run and is not saved.
    const QByteArray chosen = qgetenv(displaySystemVariable);
    const std::string displaySystem = chosen.isEmpty() ? settings_->value(displaySystemKey) : chosen.toStdString();
    // When connect() returns none, wayland_ stays null and the X11 branch below runs, just as if
    // X11 had been chosen.
    if (prefersWayland(displaySystem, !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))) {
        wayland_ = WaylandDisplay::connect();  // none where the compositor offers no layer shell
    }
    if (wayland_) {
        waylandInput_ = std::make_unique<WaylandInput>();
        waylandActivation_ = std::make_unique<WaylandActivation>(*wayland_);
        waylandPanels_ = std::make_unique<WaylandPanelFactory>(*wayland_, *waylandInput_);
    } else {
        makeX11Windows(x11.connection, x11.root);
    }
    haptics_ = std::make_unique<NoHaptics>();
    loginItems_ = std::make_unique<XdgLoginItems>();
    // The notifications object was made by the caller before this main queue existed, so it
    // receives the queue only now.
    notifications_->attach(*mainQueue_);
    appEvents_ = std::make_unique<QtAppEvents>();
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        // XWayland's screens carry neither the outputs' names nor, under sway, whether they are enabled.
        auto changed = [events = appEvents_.get()] { events->screensChanged(); };
        // Sway is tried first and the general Wayland outputs only when that fails, so at most one
        // of the two exists. Both get `changed`, which holds a raw pointer to appEvents_; that
        // object must be made earlier and stay alive as long as they may call it.
        swayOutputs_ = SwayOutputs::connect(qEnvironmentVariable("SWAYSOCK").toStdString(), *screens_, changed);
        if (swayOutputs_) {
            appEvents_->onScreenParametersChanged([sway = swayOutputs_.get()] { sway->refresh(); });
        } else {
            waylandOutputs_ = WaylandOutputs::connect(*screens_, changed);
        }
    }
    // Made only when the windows really go through XWayland; a Wayland session with layer-shell
    // windows does without it.
    if (onXWayland_ && !wayland_) {
        menuClickCatcher_ = std::make_unique<MenuClickCatcher>(*appEvents_);
    }
    accessibility_ = std::make_unique<GnomeAccessibility>();
    // Has to come after makeX11Windows(), which fills the panelStack_ passed here.
    if (!wayland_) {
        panels_ = std::make_unique<QtPanelFactory>(panelStack_, onXWayland_);
    }
    processes_ = std::make_unique<PosixChildProcessLauncher>(*mainQueue_);
    imageCodec_ = std::make_unique<QtImageCodec>();
    thumbnailer_ = std::make_unique<QtThumbnailer>(*pool_);
    workspace_ = std::make_unique<FreedesktopWorkspace>();
    http_ = std::make_unique<CurlHttpClient>();
    musicApplication_ = std::make_unique<GioMusicApplicationLauncher>();
    coverQueue_ = std::make_unique<SerialQueue>("de.vexa.nolta.cover");
    // One MPRIS client for the commands and for what the music panel asks of the players.
    auto mpris = std::make_shared<MprisClientThread>();
    mediaCommands_ = std::make_unique<MprisMediaCommands>(mpris);
    // Under X11 waylandActivation_ is empty, so a null pointer is passed here.
    applications_ = std::make_unique<MprisApplications>(mpris, *mainQueue_, waylandActivation_.get());
    // Before any view: the media backend then starts up on the camera's own thread, not on the main thread.
    camera_ = std::make_shared<QtCameraDevice>();
    cameraPrivacySettings_ = std::make_unique<DesktopCameraPrivacySettings>(*processes_);
    audioCapture_ = std::make_unique<PulseAudioCapture>();
    volumeMonitor_ = std::make_unique<PulseVolumeMonitor>();
    const std::string sysfs = settings_->value(sysfsRootKey);
    backlightMonitor_ = std::make_unique<UdevBacklightMonitor>(sysfs.empty() ? std::string("/sys") : sysfs);
    powerMonitor_ = std::make_unique<UPowerMonitor>();
}

// Any setting except exactly "xwayland" prefers Wayland, the empty one included. Without a Wayland
// display the setting makes no difference.
bool LinuxPlatform::prefersWayland(const std::string& setting, bool waylandDisplaySet)
{
    return waylandDisplaySet && setting != "xwayland";
}

// Opens a connection for events besides the one borrowed from Qt. Either may be missing, and then
// null is passed on instead of leaving objects out, because notchPlatform() dereferences the
// pointer, monitors and drag data without a check. Only the motion thinner is skipped when Qt's
// connection is missing. The stack comes before the pointer and the pointer before the monitors,
// since each is handed to the next.
void LinuxPlatform::makeX11Windows(xcb_connection_t* connection, xcb_window_t root)
{
    events_ = X11EventConnection::open();
    panelStack_ = std::make_shared<X11PanelStack>(events_.get());
    pointer_ = std::make_unique<X11Pointer>(connection, root, events_ ? events_->connection() : nullptr,
                                            panelStack_.get());
    eventMonitors_ = std::make_unique<X11EventMonitors>(events_.get(), *pointer_);
    if (connection) {
        motionThinner_ = std::make_unique<X11MotionThinner>(connection, QtScreens::refreshInterval());
    }
    dragData_ = std::make_unique<X11DragData>(connection, events_.get());
}

// A later call replaces the earlier handler. With X11 windows there is no layer shell to lose, so
// the handler is dropped and never runs.
void LinuxPlatform::whenLayerShellLost(std::function<void()> handler)
{
    if (wayland_) {
        wayland_->gaveUp = std::move(handler);
    }
}

// Only the chosen side's factory exists; asking the other would dereference null.
const PanelPlaces& LinuxPlatform::panelPlaces() const
{
    return wayland_ ? waylandPanels_->places() : panels_->places();
}

std::string LinuxPlatform::resourceDirectory()
{
    // The relay's directory relative to the program's (bin/ to lib/nolta/ or lib/<multiarch>/nolta/), the
    // same in the build tree and wherever the prefix is installed.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" NOLTA_RELAY_DIR_FROM_BIN))
        .toStdString();
}

// Defined here because a unique_ptr needs the complete type to delete what it holds, and the
// includes above supply those types.
LinuxPlatform::~LinuxPlatform() = default;

// Prefers sway's list, then the Wayland outputs, then Qt's screens. The constructor fixes the
// choice, so the reference stays good for this object's lifetime. The cast gives both arms of the
// conditional one type.
const Screens& LinuxPlatform::screens() const
{
    if (swayOutputs_) {
        return *swayOutputs_;
    }
    return waylandOutputs_ ? static_cast<const Screens&>(*waylandOutputs_) : *screens_;
}

NotchPlatform LinuxPlatform::notchPlatform()
{
    Pointer& pointer = wayland_ ? static_cast<Pointer&>(*waylandInput_) : *pointer_;
    EventMonitors& monitors = wayland_ ? static_cast<EventMonitors&>(*waylandInput_) : *eventMonitors_;
    DragData& drags = wayland_ ? static_cast<DragData&>(*waylandInput_) : *dragData_;
    PanelFactory& panels = wayland_ ? static_cast<PanelFactory&>(*waylandPanels_) : *panels_;
    // The values are matched to NotchPlatform's fields by position, so a field added or moved
    // there must be added or moved here. applications_ appears twice because one object serves as
    // both playerArtwork and applications.
    NotchPlatform platform{SystemClock::shared(), *mainQueue_, screens(), pointer, monitors, drags,
                           *haptics_, panels, *settings_, *loginItems_, *notifications_, *appEvents_, *processes_,
                           *imageCodec_, *thumbnailer_, *workspace_, *audioCapture_, *coverQueue_, *http_,
                           *applications_, *applications_, *musicApplication_, *mediaCommands_, resourceDirectory(),
                           XdgPaths::shelfFile(), camera_, *cameraPrivacySettings_};
    // These optional fields come after cameraQueue, which is left null so that the camera makes
    // its own queue; setting them by name avoids having to list it.
    platform.volumeMonitor = volumeMonitor_.get();
    platform.backlightMonitor = backlightMonitor_.get();
    platform.powerMonitor = powerMonitor_.get();
    return platform;
}

}  // namespace nolta
