#pragma once

#include "base/Color.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nolta {

class Accessibility;
class Camera;
class CameraPrivacySettings;
class AudioSpectrum;
class Clock;
class Haptics;
class LoginItems;
class MusicApplicationLauncher;
class NotchModel;
class NowPlaying;
class Panel;
class RunningApplications;
class Screens;
class ShelfStore;
class SystemDisplay;
class Workspace;

// What the notch panel's root view shows.
struct NotchRootViewInputs {
    std::shared_ptr<NotchModel> model;
    std::shared_ptr<NowPlaying> nowPlaying;
    LoginItems* loginItems = nullptr;            // the settings menu's launch-at-login toggle
    const Accessibility* accessibility = nullptr;  // reduce motion
    // Takes the file URLs of an accepted drop on the notch, in their order: the shelf's add.
    std::function<void(const std::vector<std::string>& fileURLs)> addToShelf = nullptr;
    // The mirror's camera and what its "Kamera erlauben" opens.
    std::shared_ptr<Camera> camera = nullptr;
    CameraPrivacySettings* cameraPrivacySettings = nullptr;
    std::shared_ptr<ShelfStore> shelf = nullptr;  // the shelf's tiles and the header's clear button
    Workspace* workspace = nullptr;               // opens and reveals the shelf's files
    // The live activity's levels, read at the time of `clock`; without them the meter shows its idle pattern.
    std::shared_ptr<const AudioSpectrum> spectrum = nullptr;
    const Clock* clock = nullptr;
    RunningApplications* applications = nullptr;          // the cover's badge and click
    MusicApplicationLauncher* musicApplication = nullptr;  // "Musik öffnen"
    const Haptics* haptics = nullptr;  // the settings menu offers its toggle only where there is a device
    const Screens* screens = nullptr;  // the settings menu's screen submenu lists them
    // The volume, brightness and charger activities of the closed notch and their settings.
    std::shared_ptr<SystemDisplay> systemDisplay = nullptr;
};

// Puts the views into the windows the controller made; the composition root implements it. A hosted view
// also gives its window its shape.
class NotchViews {
public:
    virtual ~NotchViews() = default;
    virtual void hostRootView(Panel& notchPanel, const NotchRootViewInputs& inputs) = 0;
    virtual void hostEdgeLightView(Panel& edgeLightPanel, std::shared_ptr<NotchModel> model, Color color) = 0;
};

}  // namespace nolta
