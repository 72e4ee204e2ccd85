/*
 * Owns the fakes for a controller test and passes them on through `platform`. The test then moves
 * time with `queue`, changes the fakes and reads what they recorded. Members are built from top to
 * bottom and destroyed in reverse, and some initialisers use earlier members, so their order
 * matters. The struct must outlive whatever was built from its inputs.
 */
#pragma once

#include "Notch/NotchController.h"
#include "support/FakeCameraDevice.h"
#include "support/FakeAudioCapture.h"
#include "support/FakeChildProcess.h"
#include "support/FakeImageCodec.h"
#include "support/FakeInput.h"
#include "support/FakeLoginItems.h"
#include "support/FakeNowPlayingPorts.h"
#include "support/FakeNotifications.h"
#include "support/FakePanels.h"
#include "support/FakeScreens.h"
#include "support/FakeSystemMonitors.h"
#include "support/FakeThumbnailer.h"
#include "support/FakeWorkspace.h"
#include "support/ManualClock.h"
#include "support/ManualTaskQueue.h"
#include "support/MemorySettings.h"
#include "support/TemporaryFolder.h"

namespace nolta::testing {

// Every port the controller needs, faked, on a manual clock. The default screen is 1440 × 900 with a
// 24-point menu bar and no notch, so the virtual notch is 190 × 24.
struct FakePlatform {
    ManualClock clock;
    // Advance the queue, not the clock, to run due work: the queue moves the clock along, while
    // moving the clock alone runs nothing.
    ManualMainQueue queue{clock};
    FakeAudioCapture audioCapture;  // before the views: what they hold may stop it when they go
    FakeScreens screens;
    FakePointer pointer;
    FakeEventMonitors monitors;
    FakeDragData drags;
    FakeHaptics haptics;
    FakePanelFactory panels;
    // Appends to the factory's list, so it must come after `panels`.
    FakeNotchViews views{panels.creationOrder};
    MemorySettings settings;
    FakeLoginItems loginItems;
    FakeNotifications notifications;
    FakeAppEvents appEvents;
    FakeChildProcessLauncher processes;
    FakeImageCodec imageCodec;
    FakeThumbnailer thumbnailer;
    FakeWorkspace workspace;
    // `platform` takes only the cover queue, HTTP client, players and applications from here.
    // Settings and media commands come from this struct's own members, so check those.
    FakeNowPlayingPorts nowPlayingPorts;
    FakeMusicApplicationLauncher musicApplication;
    FakeMediaCommands mediaCommands;
    std::string resourceDirectory;  // none: the controller tests run without a relay
    TemporaryFolder dataHome{"nolta-controller-"};
    // Reads `dataHome`, which must therefore be declared first.
    std::filesystem::path shelfFile = dataHome.path() / "Nolta" / "ablage.json";
    std::shared_ptr<FakeCameraDevice> camera = std::make_shared<FakeCameraDevice>();
    FakeCameraPrivacySettings cameraPrivacySettings;
    // Camera tasks wait for `runNext` or `runAll` on this queue; advancing `queue` does not run
    // them.
    std::shared_ptr<ManualTaskQueue> cameraQueue = std::make_shared<ManualTaskQueue>();
    FakeVolumeMonitor volumeMonitor;
    FakeBacklightMonitor backlightMonitor;
    FakePowerMonitor powerMonitor;

    // The visible frame becomes 1440 × 876, starting at y = 0: the 24 points are taken off the
    // top.
    FakePlatform() { screens.list = {FakeScreens::plain({0, 0, 1440, 900}, 24)}; }

    NotchControllerInputs platform()
    {
        // The values are matched by position, so their order must follow the fields of the inputs.
        // The three monitors go in as pointers.
        return {{clock, queue, screens, pointer, monitors, drags, haptics, panels, settings, loginItems,
                 notifications, appEvents, processes, imageCodec, thumbnailer, workspace, audioCapture,
                 nowPlayingPorts.covers, nowPlayingPorts.http, nowPlayingPorts.players, nowPlayingPorts.applications,
                 musicApplication, mediaCommands, resourceDirectory, shelfFile, camera, cameraPrivacySettings, cameraQueue,
                 &volumeMonitor, &backlightMonitor, &powerMonitor},
                views};
    }
};

}  // namespace nolta::testing
