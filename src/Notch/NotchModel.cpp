/*
 * Loads two persisted switches from the defaults, writes them back on every assignment, and works
 * out from the first one and the player how wide the closed notch is.
 */
#include "Notch/NotchModel.h"

#include "Music/NowPlaying.h"
#include "Notch/NotchMetrics.h"
#include "platform/Defaults.h"

namespace nolta {

namespace {
Defaults& registered(Defaults& defaults)
{
    // This has to run before the first boolForKey, so it sits in the initializer of
    // liveActivityEnabled_, which is declared, and so initialized, before hapticsEnabled_.
    defaults.registerDefaults({{NotchModel::liveActivityKey, "true"}, {NotchModel::hapticsKey, "true"}});
    return defaults;
}
}  // namespace

NotchModel::NotchModel(NotchGeometry geometry, std::shared_ptr<NowPlaying> nowPlaying, Defaults& defaults)
    : geometry_(geometry),
      liveActivityEnabled_(registered(defaults).boolForKey(liveActivityKey)),
      hapticsEnabled_(defaults.boolForKey(hapticsKey)),
      nowPlaying_(std::move(nowPlaying)),
      defaults_(defaults)
{
}

void NotchModel::setLiveActivityEnabled(bool value)
{
    liveActivityEnabled_.set(value);
    defaults_.setBool(liveActivityKey, value);
}

void NotchModel::setHapticsEnabled(bool value)
{
    hapticsEnabled_.set(value);
    defaults_.setBool(hapticsKey, value);
}

bool NotchModel::liveActivityActive() const
{
    return liveActivityEnabled() && !nowPlaying_->title().empty() && nowPlaying_->isPlaying();
}

Size NotchModel::closedSize() const
{
    const Size notch = geometry().notchSize;
    if (liveActivityActive()) {
        // With a 200 by 32 notch, 200 + 2 * (32 + 4) = 272.
        return {notch.width + 2 * (notch.height + NotchMetrics::liveActivityGap), notch.height};
    }
    return notch;
}

}  // namespace nolta
