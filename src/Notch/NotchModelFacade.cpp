#include "Notch/NotchModelFacade.h"

#include "Notch/NotchMetrics.h"
#include "ui/AnimatedValue.h"

#include <optional>

namespace nolta {

NotchModelFacade::NotchModelFacade(std::shared_ptr<NotchModel> model, QObject* parent)
    : QObject(parent), model_(std::move(model))
{
    mirror_.start([this](const std::function<void()>& emitSignals) {
        // The views animate opening, closing and the live activity; a new screen or notch simply applies.
        std::optional<AnimatedValue::WithoutAnimation> instant;
        const bool newGeometry = screenFrame_.changed() || notchSize_.changed() || hasNotch_.changed();
        if (newGeometry && !isOpen_.changed() && !liveActivityActive_.changed()) {
            instant.emplace();
        }
        emitSignals();
    });
}

Size NotchModelFacade::openSizeOf(const NotchGeometry& geometry)
{
    return {NotchMetrics::openBodyWidth, NotchMetrics::openBodyHeight(geometry.notchSize.height)};
}

}  // namespace nolta
