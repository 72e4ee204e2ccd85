#pragma once

#include "platform/NotchPlatform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QThreadPool;
struct xcb_connection_t;
typedef uint32_t xcb_window_t;

namespace nolta {

class CurlHttpClient;
class DBusNotifications;
class GioMusicApplicationLauncher;
class DesktopCameraPrivacySettings;
class FreedesktopWorkspace;
class GnomeAccessibility;
class IniSettings;
class ImageCodec;
class MediaCommands;
class MenuClickCatcher;
class MprisApplications;
class NoHaptics;
class PanelPlaces;
class PosixChildProcessLauncher;
class PulseAudioCapture;
class PulseVolumeMonitor;
class UdevBacklightMonitor;
class UPowerMonitor;
class QtAppEvents;
class QtCameraDevice;
class QtMainQueue;
class QtPanelFactory;
class QtScreens;
class QtThumbnailer;
class WaylandActivation;
class WaylandDisplay;
class WaylandInput;
class WaylandOutputs;
class WaylandPanelFactory;
class SerialQueue;
class SwayOutputs;
class X11DragData;
class X11EventConnection;
class X11EventMonitors;
class X11MotionThinner;
class X11PanelStack;
class X11Pointer;
class XdgLoginItems;

// Every Linux adapter of the program, created once after the Qt application and released before it.
class LinuxPlatform {
public:
    // `notifications` started before Qt did, so that the session's bus name was claimed first.
    explicit LinuxPlatform(std::unique_ptr<DBusNotifications> notifications);
    ~LinuxPlatform();
    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

    NotchPlatform notchPlatform();

    // The X server is XWayland: a Wayland compositor shows its windows beside Wayland ones.
    bool onXWayland() const { return onXWayland_; }
    // The windows are the compositor's own layer-shell surfaces rather than X windows.
    bool onWaylandLayerShell() const { return wayland_ != nullptr; }
    // What the composition root needs of the panels made here: where their views go, or their picture.
    const PanelPlaces& panelPlaces() const;

    // The setting that chooses the display system: "wayland" (layer-shell surfaces where the compositor
    // offers them), "xwayland" (X windows only); anything else lets Nolta choose.
    static constexpr const char* displaySystemKey = "displaySystem";
    // Where the backlight's sysfs lies: "/sys" unless set (the tests point it at a tree of their own).
    static constexpr const char* sysfsRootKey = "sysfsRoot";
    // Chooses the display system over the setting; main sets it for a start again with X windows once the
    // layer shell could not be had back.
    static constexpr const char* displaySystemVariable = "NOLTA_DISPLAY_SYSTEM";
    // Native Wayland where a Wayland session runs and the setting does not ask for XWayland.
    static bool prefersWayland(const std::string& setting, bool waylandDisplaySet);
    // XWayland names its outputs XWAYLAND0, XWAYLAND1, …; a Wayland session sets WAYLAND_DISPLAY as well.
    static bool isXWayland(const std::vector<std::string>& screenNames, bool waylandDisplaySet);

    IniSettings& settings() { return *settings_; }
    XdgLoginItems& loginItems() { return *loginItems_; }
    const GnomeAccessibility& accessibility() const { return *accessibility_; }
    QtCameraDevice& camera() { return *camera_; }
    QtAppEvents& appEvents() { return *appEvents_; }
    // The screens the notch chooses from: the compositor's outputs in a Wayland session, else Qt's.
    const Screens& screens() const;
    DBusNotifications& notifications() { return *notifications_; }
    // The program's one thread pool, beside its serial queues: file pictures and the ring light's glow.
    QThreadPool& pool() { return *pool_; }
    // Runs once, on the main thread, when Nolta's own Wayland connection failed and could not be made anew:
    // the layer-shell windows are gone for good.
    void whenLayerShellLost(std::function<void()> handler);
    // The layer-shell windows' maker; none on X11.
    WaylandPanelFactory* waylandPanels() { return waylandPanels_.get(); }

    // Where the program's files are shipped: the relay's loader script and library.
    static std::string resourceDirectory();

private:
    void makeX11Windows(xcb_connection_t* connection, xcb_window_t root);

    bool onXWayland_ = false;
    std::unique_ptr<QThreadPool> pool_;  // released after everything that starts work on it
    std::unique_ptr<WaylandDisplay> wayland_;
    std::unique_ptr<WaylandInput> waylandInput_;
    std::unique_ptr<WaylandActivation> waylandActivation_;
    std::unique_ptr<WaylandPanelFactory> waylandPanels_;
    std::unique_ptr<QtMainQueue> mainQueue_;
    std::unique_ptr<X11EventConnection> events_;
    std::unique_ptr<QtScreens> screens_;
    std::unique_ptr<X11Pointer> pointer_;
    std::unique_ptr<X11EventMonitors> eventMonitors_;
    std::unique_ptr<X11MotionThinner> motionThinner_;
    std::unique_ptr<X11DragData> dragData_;
    std::unique_ptr<NoHaptics> haptics_;
    std::unique_ptr<IniSettings> settings_;
    std::unique_ptr<XdgLoginItems> loginItems_;
    std::unique_ptr<DBusNotifications> notifications_;
    std::unique_ptr<QtAppEvents> appEvents_;
    // The compositor's outputs where a Wayland session runs (sway's through its IPC); released before the
    // events they report to.
    std::unique_ptr<SwayOutputs> swayOutputs_;
    std::unique_ptr<WaylandOutputs> waylandOutputs_;
    std::unique_ptr<MenuClickCatcher> menuClickCatcher_;  // under XWayland only
    std::unique_ptr<GnomeAccessibility> accessibility_;
    std::shared_ptr<X11PanelStack> panelStack_;
    std::unique_ptr<QtPanelFactory> panels_;
    std::unique_ptr<PosixChildProcessLauncher> processes_;
    std::unique_ptr<ImageCodec> imageCodec_;
    std::unique_ptr<MediaCommands> mediaCommands_;
    std::shared_ptr<QtCameraDevice> camera_;
    std::unique_ptr<DesktopCameraPrivacySettings> cameraPrivacySettings_;
    std::unique_ptr<QtThumbnailer> thumbnailer_;
    std::unique_ptr<FreedesktopWorkspace> workspace_;
    std::unique_ptr<PulseAudioCapture> audioCapture_;
    std::unique_ptr<PulseVolumeMonitor> volumeMonitor_;
    std::unique_ptr<UdevBacklightMonitor> backlightMonitor_;
    std::unique_ptr<UPowerMonitor> powerMonitor_;
    std::unique_ptr<CurlHttpClient> http_;
    std::unique_ptr<MprisApplications> applications_;  // the players as applications and cover addresses
    std::unique_ptr<GioMusicApplicationLauncher> musicApplication_;
    // Released first: its last decodes still reach the codec and the main queue.
    std::unique_ptr<SerialQueue> coverQueue_;
};

}  // namespace nolta
