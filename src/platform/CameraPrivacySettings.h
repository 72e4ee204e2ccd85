#pragma once

namespace nolta {

// The mirror's "Kamera erlauben": opens the desktop's privacy settings for the camera where the desktop
// has them; otherwise nothing happens. Main thread; never waits for the settings to open.
class CameraPrivacySettings {
public:
    virtual ~CameraPrivacySettings() = default;
    virtual void open() = 0;
};

}  // namespace nolta
