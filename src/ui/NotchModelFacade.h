/*
 * Mirrors a shared NotchModel into Qt properties. Each Mirrored member ties a lambda that reads
 * the model to the signal that announces the value, and the constructor starts the mirror with a
 * function that wraps the emission of those signals. Reads come from the mirrored copies while
 * writes go to the model, so a written value gets back to QML by way of the mirror.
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
    Q_PROPERTY(QRectF screenFrame READ screenFrame NOTIFY screenFrameChanged)
    Q_PROPERTY(QSizeF notchSize READ notchSize NOTIFY notchSizeChanged)
    Q_PROPERTY(bool hasNotch READ hasNotch NOTIFY hasNotchChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)
    Q_PROPERTY(bool isDropTargeted READ isDropTargeted WRITE setIsDropTargeted NOTIFY isDropTargetedChanged)
    Q_PROPERTY(bool ringLightOn READ ringLightOn WRITE setRingLightOn NOTIFY ringLightOnChanged)
    Q_PROPERTY(bool liveActivityEnabled READ liveActivityEnabled WRITE setLiveActivityEnabled NOTIFY liveActivityEnabledChanged)
    Q_PROPERTY(bool hapticsEnabled READ hapticsEnabled WRITE setHapticsEnabled NOTIFY hapticsEnabledChanged)
    Q_PROPERTY(bool liveActivityActive READ liveActivityActive NOTIFY liveActivityActiveChanged)
    Q_PROPERTY(QSizeF closedSize READ closedSize NOTIFY closedSizeChanged)
    Q_PROPERTY(QSizeF openSize READ openSize NOTIFY openSizeChanged)

public:
    explicit NotchModelFacade(std::shared_ptr<NotchModel> model, QObject* parent = nullptr);

    QRectF screenFrame() const { return screenFrame_; }
    QSizeF notchSize() const { return notchSize_; }
    bool hasNotch() const { return hasNotch_; }
    bool isOpen() const { return isOpen_; }
    bool isDropTargeted() const { return isDropTargeted_; }
    // Leaves isDropTargeted_ and its signal alone: both follow from the model through the mirror.
    // The other setters work the same way.
    void setIsDropTargeted(bool value) { model_->setIsDropTargeted(value); }
    bool ringLightOn() const { return ringLightOn_; }
    void setRingLightOn(bool value) { model_->setRingLightOn(value); }
    bool liveActivityEnabled() const { return liveActivityEnabled_; }
    void setLiveActivityEnabled(bool value) { model_->setLiveActivityEnabled(value); }
    bool hapticsEnabled() const { return hapticsEnabled_; }
    void setHapticsEnabled(bool value) { model_->setHapticsEnabled(value); }
    bool liveActivityActive() const { return liveActivityActive_; }
    QSizeF closedSize() const { return closedSize_; }
    QSizeF openSize() const { return openSize_; }

    // The reference is valid while the facade lives; copy the pointer to keep the model longer.
    const std::shared_ptr<NotchModel>& model() const { return model_; }

signals:
    void screenFrameChanged();
    void notchSizeChanged();
    void hasNotchChanged();
    void isOpenChanged();
    void isDropTargetedChanged();
    void ringLightOnChanged();
    void liveActivityEnabledChanged();
    void hapticsEnabledChanged();
    void liveActivityActiveChanged();
    void closedSizeChanged();
    void openSizeChanged();

private:
    using F = NotchModelFacade;
    // Declared before the mirror and the mirrored values because members are initialised in
    // declaration order and the lambdas below read through this pointer. It is also destroyed
    // after them.
    std::shared_ptr<NotchModel> model_;
    // Has to precede the Mirrored members, whose initialisers call of() on it. The constructor's
    // body starts it when all of them exist.
    ModelMirror mirror_{this};
    // This and the next two come from the model's geometry. If one of them has changed, the
    // constructor's wrapper emits the signals without animation, unless isOpen_ or
    // liveActivityActive_ changed along with it.
    Mirrored<QRectF> screenFrame_ = mirror_.of(&F::screenFrameChanged, [this] { return qtRect(model_->geometry().screenFrame); });
    Mirrored<QSizeF> notchSize_ = mirror_.of(&F::notchSizeChanged, [this] { return qtSize(model_->geometry().notchSize); });
    Mirrored<bool> hasNotch_ = mirror_.of(&F::hasNotchChanged, [this] { return model_->geometry().hasNotch; });
    Mirrored<bool> isOpen_ = mirror_.of(&F::isOpenChanged, [this] { return model_->isOpen(); });
    Mirrored<bool> isDropTargeted_ = mirror_.of(&F::isDropTargetedChanged, [this] { return model_->isDropTargeted(); });
    Mirrored<bool> ringLightOn_ = mirror_.of(&F::ringLightOnChanged, [this] { return model_->ringLightOn(); });
    Mirrored<bool> liveActivityEnabled_ = mirror_.of(&F::liveActivityEnabledChanged, [this] { return model_->liveActivityEnabled(); });
    Mirrored<bool> hapticsEnabled_ = mirror_.of(&F::hapticsEnabledChanged, [this] { return model_->hapticsEnabled(); });
    Mirrored<bool> liveActivityActive_ = mirror_.of(&F::liveActivityActiveChanged, [this] { return model_->liveActivityActive(); });
    Mirrored<QSizeF> closedSize_ = mirror_.of(&F::closedSizeChanged, [this] { return qtSize(model_->closedSize()); });
    // Computed here from the geometry: the width is fixed, the height is derived from the notch's.
    // A new notch height can therefore change openSize while isOpen stays the same.
    Mirrored<QSizeF> openSize_ = mirror_.of(&F::openSizeChanged, [this] { return qtSize(openSizeOf(model_->geometry())); });

    static Size openSizeOf(const NotchGeometry& geometry);
};

}  // namespace nolta
