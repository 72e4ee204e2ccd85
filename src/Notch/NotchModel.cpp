/*
 * Keeps the notch's shared state and derives its closed size from it. The persisted switches are
 * read from the settings at construction, and their setters update the observable before they
 * write the setting. The closed size is computed at each call from the geometry, the live activity
 * and the system display.
 */
#include "Notch/NotchModel.h"

#include "Music/NowPlaying.h"
#include "Notch/NotchMetrics.h"
#include "System/SystemDisplay.h"
#include "platform/Settings.h"

namespace nolta {

namespace {
Settings& registered(Settings& settings)
{
    settings.setDefaults({{NotchModel::liveActivityKey, "true"},
                          {NotchModel::hapticsKey, "true"},
                          {NotchModel::screenKey, NotchGeometry::mainScreen}});
    return settings;
}
}  // namespace

// The defaults are registered within the first initializer that reads a setting; registered in the
// body, they would come after the reads.
NotchModel::NotchModel(NotchGeometry geometry, std::shared_ptr<NowPlaying> nowPlaying, Settings& settings)
    : geometry_(geometry),
      liveActivityEnabled_(registered(settings).boolValue(liveActivityKey)),
      hapticsEnabled_(settings.boolValue(hapticsKey)),
      screenSetting_(settings.value(screenKey)),
      nowPlaying_(std::move(nowPlaying)),
      settings_(settings)
{
}

void NotchModel::setLiveActivityEnabled(bool value)
{
    liveActivityEnabled_.set(value);
    settings_.setValue(liveActivityKey, value);
}

void NotchModel::setHapticsEnabled(bool value)
{
    hapticsEnabled_.set(value);
    settings_.setValue(hapticsKey, value);
}

void NotchModel::setScreenSetting(const std::string& value)
{
    screenSetting_.set(value);
    settings_.setValue(screenKey, value);
}

bool NotchModel::liveActivityActive() const
{
    return liveActivityEnabled() && !nowPlaying_->title().empty() && nowPlaying_->isPlaying();
}

const SystemActivity* NotchModel::systemActivity() const
{
    if (!systemDisplay_) {
        return nullptr;
    }
    const auto& activity = systemDisplay_->activity();
    return activity ? &*activity : nullptr;
}

Size NotchModel::closedSize() const
{
    // The system display is handed in after construction, so it may still be null here.
    if (liveActivityActive() || (systemDisplay_ && systemDisplay_->showing())) {
        return widenedSize();
    }
    return geometry().notchSize;
}

Size NotchModel::widenedSize() const
{
    const Size notch = geometry().notchSize;
    // A notch of 190 × 32 becomes 190 + 2 × (32 + 4) = 262 wide at the same height.
    return {notch.width + 2 * (notch.height + NotchMetrics::liveActivityGap), notch.height};
}

}  // namespace nolta
