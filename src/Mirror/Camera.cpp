/*
 * Turns start and stop requests on the main thread into device work on a task queue and posts the
 * outcome back as a status. A start goes through the permission check to run(), whose task
 * configures the device if needed, starts it and reports to the main queue. Both run() and that
 * report look at wanted_ again, so a stop() made in between wins over a late grant or a slow
 * start.
 */
#include "Mirror/Camera.h"

namespace nolta {

Camera::Camera(CameraPlatform platform)
    : mainQueue_(platform.mainQueue),
      session_(std::make_shared<Session>()),
      queue_(platform.queue ? std::move(platform.queue) : std::make_shared<SerialQueue>(queueLabel))
{
    session_->device = std::move(platform.device);
}

Camera::~Camera()
{
    if (pendingStart_) {
        pendingStart_->cancel();
    }
}

bool Camera::configured() const { return session_->configured.load(); }

void Camera::start(double after)
{
    if (pendingStart_) {
        pendingStart_->cancel();
    }
    pendingStart_ = mainQueue_.postAfter(after, weakly(shared_from_this(), [](Camera& camera) { camera.start(); }));
}

void Camera::start()
{
    pendingStart_ = nullptr;
    wanted_ = true;
    switch (session_->device->authorizationStatus()) {
    case CameraAuthorization::authorized:
        run();
        break;
    case CameraAuthorization::notDetermined:
        status_.set(Status::starting);
        session_->device->requestAccess(
            [weak = weak_from_this(), mainQueue = &mainQueue_](bool granted) {
                // The answer goes through the main queue because wanted_ and status_ belong to the
                // main thread, and the camera is locked only there.
                mainQueue->post([weak, granted] {
                    if (auto camera = weak.lock()) {
                        if (granted) {
                            camera->run();
                        } else {
                            camera->status_.set(Status::denied);
                        }
                    }
                });
            });
        break;
    case CameraAuthorization::denied:
    case CameraAuthorization::restricted:
        status_.set(Status::denied);
        break;
    }
}

void Camera::run()
{
    if (!wanted_) {
        return;  // stopped while the permission question was open
    }
    status_.set(Status::starting);
    queue_->async([weak = weak_from_this(), session = session_, mainQueue = &mainQueue_] {
        // Asks expired() instead of locking, so that this thread never owns the camera, even
        // briefly.
        if (weak.expired()) {
            return;
        }
        auto& device = *session->device;
        // A failed attempt leaves the flag false, so the next start looks for a camera again.
        if (!session->configured) {
            const auto input = device.discover();
            if (!input || !device.configure(*input)) {
                mainQueue->post([weak] {
                    if (auto camera = weak.lock()) {
                        camera->status_.set(Status::unavailable);
                    }
                });
                return;
            }
            session->configured = true;
        }
        // After two starts in a row the second task finds the device running and only reports.
        if (!device.isRunning()) {
            device.startRunning();
        }
        mainQueue->post([weak] {
            auto camera = weak.lock();
            if (!camera) {
                return;
            }
            if (!camera->wanted_) {
                camera->stopSessionOnQueue();  // closed meanwhile; the status is what stop() left
                return;
            }
            camera->status_.set(Status::running);
        });
    });
}

void Camera::stop()
{
    if (pendingStart_) {
        pendingStart_->cancel();
    }
    pendingStart_ = nullptr;
    wanted_ = false;
    // Queued behind a start task that is already waiting, so the stop has the last word.
    stopSessionOnQueue();
    const auto now = status_.peek();
    // Denied and unavailable survive a stop; only an active status falls back to idle.
    if (now == Status::running || now == Status::starting) {
        status_.set(Status::idle);
    }
}

// Holds the session rather than the camera, so the light goes off even while the camera goes away.
void Camera::stopSessionOnQueue()
{
    queue_->async([session = session_] {
        if (session->device->isRunning()) {
            session->device->stopRunning();
        }
    });
}

}  // namespace nolta
