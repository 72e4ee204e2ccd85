/*
 * Exposes a NotchModel to QML as properties. Each read-only property names the expression that
 * derives it from the model, so sizes computed there need no code of their own here. QML cannot
 * create the object; C++ builds it around a model, which it then shares ownership of.
 */
#pragma once

#include "Notch/NotchModel.h"
#include "ui/ModelObservation.h"

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace nolta {

// NotchModel as QML sees it. Getters return the mirrored values; setters write the model.
class NotchModelFacade : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given to the views by Nolta")
    std::shared_ptr<NotchModel> model_;
    // Members are initialized in declaration order, so model_ has to stand before the mirror and
    // the properties whose expressions read it.
    ModelMirror mirror_{this};

    NOLTA_MIRRORED(QRectF, screenFrame, qtRect(model_->geometry().screenFrame))
    NOLTA_MIRRORED(QSizeF, notchSize, qtSize(model_->geometry().notchSize))
    NOLTA_MIRRORED(bool, hasNotch, model_->geometry().hasNotch)
    NOLTA_MIRRORED(bool, isOpen, model_->isOpen())
    NOLTA_MIRRORED_WRITABLE(bool, isDropTargeted, setIsDropTargeted, model_)
    NOLTA_MIRRORED_WRITABLE(bool, ringLightOn, setRingLightOn, model_)
    NOLTA_MIRRORED_WRITABLE(bool, liveActivityEnabled, setLiveActivityEnabled, model_)
    NOLTA_MIRRORED_WRITABLE(bool, hapticsEnabled, setHapticsEnabled, model_)
    NOLTA_MIRRORED(bool, liveActivityActive, model_->liveActivityActive())
    NOLTA_MIRRORED(QSizeF, closedSize, qtSize(model_->closedSize()))
    NOLTA_MIRRORED(QSizeF, widenedSize, qtSize(model_->widenedSize()))
    NOLTA_MIRRORED(QSizeF, openSize, qtSize(openSizeOf(model_->geometry())))

public:
    explicit NotchModelFacade(std::shared_ptr<NotchModel> model, QObject* parent = nullptr);

    const std::shared_ptr<NotchModel>& model() const { return model_; }

private:
    // The body without its flares: a notch 32 high gives 780 × 182.
    static Size openSizeOf(const NotchGeometry& geometry);
};

}  // namespace nolta
