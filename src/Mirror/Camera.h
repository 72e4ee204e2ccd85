#pragma once

#include "base/MainQueue.h"
#include "base/Observation.h"
#include "base/SerialQueue.h"
#include "platform/CameraDevice.h"

#include <atomic>
#include <memory>

namespace nolta {

// The services the camera reaches. Without a queue the camera makes its own serial queue.
struct CameraPlatform {
    MainQueue& mainQueue;
    std::shared_ptr<CameraDevice> device;
    std::shared_ptr<TaskQueue> queue = nullptr;
};

// The camera session behind the mirror: asks for permission, finds the camera, configures the session once
// and starts and stops it on its own serial queue, publishing a small observable status. The mirror starts
// it shortly after it appears and stops it when it goes, so the camera light is on only while the mirror
// is seen. Main thread only; lives in a shared_ptr (callbacks hold it weakly).
class Camera : public std::enable_shared_from_this<Camera> {
public:
    enum class Status { idle, starting, running, denied, unavailable };

    static constexpr const char* queueLabel = "de.vexa.nolta.camera";
    // Seconds from the mirror's appearance to the camera's start: a quick glance never switches it on.
    static constexpr double mirrorStartDelay = 0.45;
    // Seconds a start may take, from the permission's yes to the first picture; a camera another program
    // holds often never delivers one, and the mirror then shows it as unavailable.
    static constexpr double startTimeout = 5;

    explicit Camera(CameraPlatform platform);
    ~Camera();

    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    Status status() const { return status_.get(); }

    // Schedules start() `after` seconds from now; a later call or stop() cancels it until it has run.
    void start(double after);
    // Marks the camera wanted and starts it now, asking for permission first where needed.
    void start();
    // Marks the camera unwanted, cancels a pending start and stops the session.
    void stop();

    bool wanted() const { return wanted_; }
    const std::shared_ptr<WorkItem>& pendingStart() const { return pendingStart_; }
    // The session has its camera input; set once, on the queue.
    bool configured() const;

private:
    // What the queue's tasks share; they hold it, not the camera, so that the last owner of the camera
    // never lets go of it on the queue's own thread.
    struct Session {
        std::shared_ptr<CameraDevice> device;
        std::atomic<bool> configured{false};
    };

    void run();
    void started(unsigned attempt, const CameraStart& result);
    void fail(const std::string& failure);
    void cancelStartDeadline();
    void stopSessionOnQueue();

    MainQueue& mainQueue_;
    std::shared_ptr<Session> session_;
    std::shared_ptr<TaskQueue> queue_;
    Observable<Status> status_{Status::idle};
    bool wanted_ = false;
    std::shared_ptr<WorkItem> pendingStart_;
    unsigned attempt_ = 0;  // of the newest run(); an answer of an older one is stale
    std::shared_ptr<WorkItem> startDeadline_;
};

}  // namespace nolta
