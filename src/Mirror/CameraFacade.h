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

public:
    enum Status { Idle, Starting, Running, Denied, Unavailable };
    Q_ENUM(Status)

private:
    std::shared_ptr<Camera> camera_;
    CameraPrivacySettings* privacySettings_;
    ModelMirror mirror_{this};

    NOLTA_MIRRORED(Status, status, camera_ ? of(camera_->status()) : Idle)

public:
    // Without a camera the status stays idle; without privacy settings "Kamera erlauben" does nothing.
    CameraFacade(std::shared_ptr<Camera> camera, CameraPrivacySettings* privacySettings, QObject* parent = nullptr);

    Q_INVOKABLE void openPrivacySettings();

private:
    static Status of(Camera::Status status);
};

}  // namespace nolta
