#pragma once

#include "Notch/NotchModel.h"

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace nolta {

// NotchModel as QML sees it.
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

public:
    explicit NotchModelFacade(std::shared_ptr<NotchModel> model, QObject* parent = nullptr);

    QRectF screenFrame() const;
    QSizeF notchSize() const;
    bool hasNotch() const { return model_->geometry().hasNotch; }
    bool isOpen() const { return model_->isOpen(); }
    bool isDropTargeted() const { return model_->isDropTargeted(); }
    void setIsDropTargeted(bool value) { model_->setIsDropTargeted(value); }
    bool ringLightOn() const { return model_->ringLightOn(); }
    void setRingLightOn(bool value) { model_->setRingLightOn(value); }
    bool liveActivityEnabled() const { return model_->liveActivityEnabled(); }
    void setLiveActivityEnabled(bool value) { model_->setLiveActivityEnabled(value); }
    bool hapticsEnabled() const { return model_->hapticsEnabled(); }
    void setHapticsEnabled(bool value) { model_->setHapticsEnabled(value); }
    bool liveActivityActive() const { return model_->liveActivityActive(); }
    QSizeF closedSize() const;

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

private:
    struct Snapshot {
        NotchGeometry geometry;
        bool isOpen = false;
        bool isDropTargeted = false;
        bool ringLightOn = false;
        bool liveActivityEnabled = false;
        bool hapticsEnabled = false;
        bool liveActivityActive = false;
        Size closedSize;
    };
    Snapshot read() const;
    void emitChanges();

    std::shared_ptr<NotchModel> model_;
    Snapshot snapshot_;
    Snapshot previous_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace nolta
