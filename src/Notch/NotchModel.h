#pragma once

#include "Notch/NotchGeometry.h"
#include "base/Observation.h"

#include <memory>
#include <string>

namespace nolta {

class Settings;
class NowPlaying;
class SystemDisplay;
struct SystemActivity;

// The observable state the controller and the notch's views share.
class NotchModel {
public:
    static constexpr const char* liveActivityKey = "liveActivity";
    static constexpr const char* hapticsKey = "haptics";
    static constexpr const char* autostartConfiguredKey = "autostartConfigured";
    static constexpr const char* welcomedKey = "welcomed";
    // "main" or an output's name.
    static constexpr const char* screenKey = "screen";

    NotchModel(NotchGeometry geometry, std::shared_ptr<NowPlaying> nowPlaying, Settings& settings);

    NOLTA_OBSERVABLE(NotchGeometry, geometry, setGeometry)
    NOLTA_OBSERVABLE(bool, isOpen, setIsOpen, false)
    NOLTA_OBSERVABLE(bool, isDropTargeted, setIsDropTargeted, false)
    NOLTA_OBSERVABLE(bool, ringLightOn, setRingLightOn, false)

    // Persisted; every assignment writes the settings, changed or not.
    bool liveActivityEnabled() const { return liveActivityEnabled_.get(); }
    void setLiveActivityEnabled(bool value);
    bool hapticsEnabled() const { return hapticsEnabled_.get(); }
    void setHapticsEnabled(bool value);
    // The screen the user chose for the notch: NotchGeometry::mainScreen or an output's name.
    const std::string& screenSetting() const { return screenSetting_.get(); }
    void setScreenSetting(const std::string& value);

    NowPlaying& nowPlaying() const { return *nowPlaying_; }

    // The short activities of the volume, the brightness and the charger; none without it.
    void setSystemDisplay(std::shared_ptr<const SystemDisplay> display) { systemDisplay_ = std::move(display); }
    // The one showing in the closed notch, if any: it takes the live activity's place while it shows.
    const SystemActivity* systemActivity() const;

    // The setting is on, a title is known and music plays (checked in that order).
    bool liveActivityActive() const;
    // The closed notch: the notch size, widened by h + 4 on each side while the live activity or a system
    // activity shows.
    Size closedSize() const;
    // The closed notch as wide as the live activity and the system activities make it.
    Size widenedSize() const;

private:
    Observable<bool> liveActivityEnabled_;
    Observable<bool> hapticsEnabled_;
    Observable<std::string> screenSetting_;
    std::shared_ptr<NowPlaying> nowPlaying_;
    std::shared_ptr<const SystemDisplay> systemDisplay_;
    Settings& settings_;
};

}  // namespace nolta
