/*
 * Splits a camera start between two queues: status, timers and the wanted flag belong to the main
 * queue, while finding, configuring, starting and stopping the device happen on the serial one.
 * Each run() takes a new attempt number, sets a deadline and queues the device work, whose answer
 * is posted back and counts only while its number is the newest. A stop is queued behind any start
 * already waiting, so the device sees them in the order they were asked for.
 */
#include "Mirror/Camera.h"

#include "NoltaLog.h"

#include <sstream>

namespace nolta {

namespace {

// Stream formatting drops trailing zeros: 5.0 becomes "5 s", where std::to_string would give
// "5.000000".
std::string seconds(double value)
{
    std::ostringstream text;
    text << value << " s";
    return text.str();
}

}  // namespace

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
    cancelStartDeadline();
}

// Atomic because the serial queue writes the flag while other threads may read it here.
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
        // The answer is posted to the main queue before the camera is touched, so status and
        // attempt change only there, whichever thread answers. The weak pointer keeps an open
        // question from holding the camera alive.
        session_->device->requestAccess(
            [weak = weak_from_this(), mainQueue = &mainQueue_](bool granted) {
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
    const unsigned attempt = ++attempt_;
    cancelStartDeadline();
    // Counted from here, so it also covers the wait in the queue and the search for a device, not
    // just startRunning. If attempt 1 times out, the counter becomes 2 and a late answer carrying
    // 1 is dropped.
    startDeadline_ = mainQueue_.postAfter(startTimeout, weakly(shared_from_this(), [](Camera& camera) {
        camera.startDeadline_ = nullptr;
        ++camera.attempt_;  // whatever the queue answers later is too late
        camera.stopSessionOnQueue();  // behind the start, should it still switch the camera on
        camera.fail("keine Antwort nach " + seconds(startTimeout));
    }));
    queue_->async([weak = weak_from_this(), session = session_, mainQueue = &mainQueue_, attempt] {
        // Only asks whether the camera still exists; locking it here could make this thread its
        // last owner and run the destructor off the main thread.
        if (weak.expired()) {
            return;
        }
        auto& device = *session->device;
        if (!session->configured) {
            const auto input = device.discover();
            if (!input || !device.configure(*input)) {
                mainQueue->post([weak, attempt] {
                    if (auto camera = weak.lock(); camera && camera->attempt_ == attempt) {
                        camera->cancelStartDeadline();
                        camera->status_.set(Status::unavailable);
                    }
                });
                return;
            }
            session->configured = true;
        }
        CameraStart result{true, {}};
        // A device that is already running counts as started, so a repeated start() ends in
        // running again without a restart.
        if (!device.isRunning()) {
            result = device.startRunning(startTimeout);
        }
        if (!result.running) {
            session->configured = false;  // the next start looks for the camera again
        }
        mainQueue->post([weak, attempt, result] {
            if (auto camera = weak.lock()) {
                camera->started(attempt, result);
            }
        });
    });
}

void Camera::started(unsigned attempt, const CameraStart& result)
{
    if (attempt != attempt_) {
        return;  // given up, or a later start answers for itself
    }
    cancelStartDeadline();
    // stop() leaves the attempt number alone, so the answer to a stopped start still gets this far
    // and has to be caught by the wanted flag.
    if (!wanted_) {
        stopSessionOnQueue();  // closed meanwhile; the status is what stop() left
        return;
    }
    if (!result.running) {
        fail(result.failure);
        return;
    }
    status_.set(Status::running);
}

void Camera::fail(const std::string& failure)
{
    NoltaLog::write("Kamera: Start fehlgeschlagen: " + failure);
    status_.set(Status::unavailable);
}

void Camera::cancelStartDeadline()
{
    if (startDeadline_) {
        startDeadline_->cancel();
        startDeadline_ = nullptr;
    }
}

void Camera::stop()
{
    if (pendingStart_) {
        pendingStart_->cancel();
    }
    pendingStart_ = nullptr;
    wanted_ = false;
    cancelStartDeadline();
    stopSessionOnQueue();
    // Denied and unavailable outlast a stop, so the reason for the missing picture stays readable
    // until the next start.
    const auto now = status_.peek();
    if (now == Status::running || now == Status::starting) {
        status_.set(Status::idle);
    }
}

// Holds the session rather than the camera, so the light goes off even while the camera goes away.
void Camera::stopSessionOnQueue()
{
    // Whether it runs is asked inside the task, because a start queued earlier may have switched
    // the device on since.
    queue_->async([session = session_] {
        if (session->device->isRunning()) {
            session->device->stopRunning();
        }
    });
}

}  // namespace nolta
