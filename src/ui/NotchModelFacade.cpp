/*
 * Follows the notch model for the views and tells them which of its values changed. After a change
 * in the model the observation takes a fresh snapshot, and emitChanges compares it with the one
 * before and sends a signal for each difference. The geometry and size getters at the end read the
 * model itself, not the snapshot.
 */
#include "ui/NotchModelFacade.h"

#include "ui/AnimatedValue.h"
#include "ui/ModelObservation.h"

#include <optional>

namespace nolta {

NotchModelFacade::NotchModelFacade(std::shared_ptr<NotchModel> model, QObject* parent)
    : QObject(parent), model_(std::move(model))
{
    observeContinuously(
        alive_,
        [this] {
            // The old snapshot must be saved before the new reading replaces it, or emitChanges
            // would find no difference. The first reading runs during construction and sends no
            // signals.
            previous_ = snapshot_;
            snapshot_ = read();
        },
        [this] { emitChanges(); });
}

// Reading a value here is also what puts it under observation, so a new property needs its line
// here as well as its comparison in emitChanges.
NotchModelFacade::Snapshot NotchModelFacade::read() const
{
    Snapshot s;
    s.geometry = model_->geometry();
    s.isOpen = model_->isOpen();
    s.isDropTargeted = model_->isDropTargeted();
    s.ringLightOn = model_->ringLightOn();
    s.liveActivityEnabled = model_->liveActivityEnabled();
    s.hapticsEnabled = model_->hapticsEnabled();
    s.liveActivityActive = model_->liveActivityActive();
    s.closedSize = model_->closedSize();
    return s;
}

void NotchModelFacade::emitChanges()
{
    const Snapshot& before = previous_;
    const Snapshot& now = snapshot_;
    // The views animate opening, closing and the live activity; a new screen or notch simply applies.
    std::optional<AnimatedValue::WithoutAnimation> instant;
    // If the notch also opens or closes in the same update, the whole update stays animated. The
    // guard lives until the function returns and so spans all the signals below, which is why it
    // is set up before the first of them.
    if (before.geometry != now.geometry && before.isOpen == now.isOpen &&
        before.liveActivityActive == now.liveActivityActive) {
        instant.emplace();
    }
    if (before.geometry.screenFrame != now.geometry.screenFrame) {
        emit screenFrameChanged();
    }
    if (before.geometry.notchSize != now.geometry.notchSize) {
        emit notchSizeChanged();
    }
    if (before.geometry.hasNotch != now.geometry.hasNotch) {
        emit hasNotchChanged();
    }
    if (before.isOpen != now.isOpen) {
        emit isOpenChanged();
    }
    if (before.isDropTargeted != now.isDropTargeted) {
        emit isDropTargetedChanged();
    }
    if (before.ringLightOn != now.ringLightOn) {
        emit ringLightOnChanged();
    }
    if (before.liveActivityEnabled != now.liveActivityEnabled) {
        emit liveActivityEnabledChanged();
    }
    if (before.hapticsEnabled != now.hapticsEnabled) {
        emit hapticsEnabledChanged();
    }
    if (before.liveActivityActive != now.liveActivityActive) {
        emit liveActivityActiveChanged();
    }
    if (before.closedSize != now.closedSize) {
        emit closedSizeChanged();
    }
}

QRectF NotchModelFacade::screenFrame() const
{
    // Passed on as left, top, width and height, not as two corners.
    const Rect& frame = model_->geometry().screenFrame;
    return {frame.minX(), frame.minY(), frame.width(), frame.height()};
}

QSizeF NotchModelFacade::notchSize() const
{
    const Size& size = model_->geometry().notchSize;
    return {size.width, size.height};
}

QSizeF NotchModelFacade::closedSize() const
{
    const Size size = model_->closedSize();
    return {size.width, size.height};
}

}  // namespace nolta
