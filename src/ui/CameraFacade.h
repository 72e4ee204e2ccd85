#pragma once

#include "Mirror/Camera.h"
#include "ui/ModelObservation.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace nolta {

class CameraPrivacySettings;

// The mirror's camera as QML sees it: its status, and the way to the desktop's camera privacy settings.
// The controller starts and stops the camera itself.
class CameraFacade : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given to the views by Nolta")
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum Status { Idle, Starting, Running, Denied, Unavailable };
    Q_ENUM(Status)

    // Without a camera the status stays idle; without privacy settings "Kamera erlauben" does nothing.
    CameraFacade(std::shared_ptr<Camera> camera, CameraPrivacySettings* privacySettings, QObject* parent = nullptr);

    Status status() const { return status_; }
    Q_INVOKABLE void openPrivacySettings();

signals:
    void statusChanged();

private:
    using F = CameraFacade;
    static Status of(Camera::Status status);

    std::shared_ptr<Camera> camera_;
    CameraPrivacySettings* privacySettings_;
    ModelMirror mirror_{this};
    Mirrored<Status> status_ = mirror_.of(&F::statusChanged, [this] { return camera_ ? of(camera_->status()) : Idle; });
};

}  // namespace nolta
