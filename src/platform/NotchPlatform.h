#pragma once

#include <string>

namespace nolta {

class AppEvents;
class AudioCapture;
class ChildProcessLauncher;
class Clock;
class CrossProcessNotifications;
class Defaults;
class DragPasteboard;
class EventMonitors;
class Haptics;
class ImageCodec;
class LoginItems;
class MainQueue;
class PanelFactory;
class Pointer;
class Screens;

// Every platform service the controller and the objects it owns reach.
struct NotchPlatform {
    const Clock& clock;
    MainQueue& mainQueue;
    const Screens& screens;
    const Pointer& pointer;
    EventMonitors& eventMonitors;
    const DragPasteboard& dragPasteboard;
    Haptics& haptics;
    PanelFactory& panels;
    Defaults& defaults;
    LoginItems& loginItems;
    CrossProcessNotifications& notifications;
    AppEvents& appEvents;
    ChildProcessLauncher& processes;
    const ImageCodec& imageCodec;
    AudioCapture& audioCapture;
    // Where the program's shipped files lie (the relay's loader and library); empty when unknown.
    std::string resourceDirectory;
};

}  // namespace nolta
