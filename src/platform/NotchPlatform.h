#pragma once

#include "base/SerialQueue.h"
#include "platform/CameraDevice.h"
#include "platform/CameraPrivacySettings.h"

#include <filesystem>
#include <memory>
#include <string>

namespace nolta {

class AppEvents;
class AudioCapture;
class BacklightMonitor;
class PowerMonitor;
class VolumeMonitor;
class ChildProcessLauncher;
class Clock;
class CrossProcessNotifications;
class Settings;
class DragData;
class EventMonitors;
class Haptics;
class HttpClient;
class ImageCodec;
class LoginItems;
class MainQueue;
class MediaCommands;
class MusicApplicationLauncher;
class PanelFactory;
class PlayerArtworkAddress;
class Pointer;
class RunningApplications;
class Screens;
class TaskQueue;
class Thumbnailer;
class Workspace;

// Every platform service the controller and the objects it owns reach.
struct NotchPlatform {
    const Clock& clock;
    MainQueue& mainQueue;
    const Screens& screens;
    const Pointer& pointer;
    EventMonitors& eventMonitors;
    const DragData& dragData;
    Haptics& haptics;
    PanelFactory& panels;
    Settings& settings;
    LoginItems& loginItems;
    CrossProcessNotifications& notifications;
    AppEvents& appEvents;
    ChildProcessLauncher& processes;
    const ImageCodec& imageCodec;
    Thumbnailer& thumbnailer;
    Workspace& workspace;
    AudioCapture& audioCapture;
    // The music panel's: covers decoded off the main thread, downloads, the players' cover addresses, the
    // running applications (badge, activation, bundle id) and the desktop's music application.
    TaskQueue& coverQueue;
    HttpClient& http;
    PlayerArtworkAddress& playerArtwork;
    RunningApplications& applications;
    MusicApplicationLauncher& musicApplication;
    // The playback commands of the music panel's controls.
    MediaCommands& mediaCommands;
    // Where the program's shipped files lie (the relay's loader and library); empty when unknown.
    std::string resourceDirectory;
    // The shelf's file.
    std::filesystem::path shelfFile;
    // The camera behind the mirror and the desktop's camera privacy settings.
    std::shared_ptr<CameraDevice> camera;
    CameraPrivacySettings& cameraPrivacySettings;
    // The camera's serial queue; without one the camera makes its own.
    std::shared_ptr<TaskQueue> cameraQueue = nullptr;
    // The volume, the brightness and the charger the closed notch shows as they change; none: not shown.
    VolumeMonitor* volumeMonitor = nullptr;
    BacklightMonitor* backlightMonitor = nullptr;
    PowerMonitor* powerMonitor = nullptr;
};

}  // namespace nolta
