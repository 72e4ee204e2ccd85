/*
 * Passes the camera's status on to QML as an enum of its own and opens the privacy settings on
 * request.
 */
#include "Mirror/CameraFacade.h"

#include "platform/CameraPrivacySettings.h"

namespace nolta {

CameraFacade::CameraFacade(std::shared_ptr<Camera> camera, CameraPrivacySettings* privacySettings, QObject* parent)
    : QObject(parent), camera_(std::move(camera)), privacySettings_(privacySettings)
{
    // Started in the body, when the members the status is read from are already built.
    mirror_.start();
}

CameraFacade::Status CameraFacade::of(Camera::Status status)
{
    switch (status) {
    case Camera::Status::idle:
        return Idle;
    case Camera::Status::starting:
        return Starting;
    case Camera::Status::running:
        return Running;
    case Camera::Status::denied:
        return Denied;
    case Camera::Status::unavailable:
        return Unavailable;
    }
    // Reached only by a value outside the enum; without a default case, compilers can warn about
    // an unhandled status.
    return Idle;
}

void CameraFacade::openPrivacySettings()
{
    if (privacySettings_) {
        privacySettings_->open();
    }
}

}  // namespace nolta
