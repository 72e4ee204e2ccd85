/*
 * Copies the display's activity into two values, latest_ and shown_, and signals their changes to
 * QML. Each change of the activity leads to update(), which moves both on, or only latest_ while
 * painted_ is set; setPainted(false) then brings shown_ level.
 */
#include "System/SystemDisplayFacade.h"

#include "ui/ModelObservation.h"

namespace nolta {

SystemDisplayFacade::SystemDisplayFacade(std::shared_ptr<SystemDisplay> display, QObject* parent)
    : QObject(parent), display_(std::move(display))
{
    // Without a display the facade keeps its default values and showing stays false.
    if (!display_) {
        return;
    }
    observeContinuously(alive_, [this] { (void)display_->activity(); }, [this] { update(); });
    update();
}

QString SystemDisplayFacade::kindName(SystemActivity::Kind kind)
{
    switch (kind) {
    case SystemActivity::Kind::volume:
        return QStringLiteral("volume");
    case SystemActivity::Kind::brightness:
        return QStringLiteral("brightness");
    case SystemActivity::Kind::power:
        return QStringLiteral("power");
    }
    return {};
}

QString SystemDisplayFacade::percentText(const SystemActivity& activity)
{
    // The second percent sign has no digit after it, so arg() leaves it: 40 gives "40 %".
    return QStringLiteral("%1 %").arg(activity.percent());
}

void SystemDisplayFacade::update()
{
    const auto& activity = display_->activity();
    // Gone: the last one stays for the fade-out.
    if (activity && !(*activity == latest_)) {
        latest_ = *activity;
        if (painted_) {
            emit latestChanged();
        } else {
            shown_ = latest_;
            emit activityChanged();
            emit latestChanged();
        }
    }
    // Comes last, so a slot on showingChanged already reads the new activity.
    if (activity.has_value() != showing_) {
        showing_ = activity.has_value();
        emit showingChanged();
    }
}

void SystemDisplayFacade::setPainted(bool painted)
{
    painted_ = painted;
    if (!painted_ && !(shown_ == latest_)) {
        shown_ = latest_;
        emit activityChanged();
    }
}

}  // namespace nolta
