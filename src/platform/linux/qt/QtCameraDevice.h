#pragma once

#include "platform/CameraDevice.h"
#include "platform/linux/qt/QtCameraFrames.h"

#include <QObject>
#include <QThread>

#include <memory>
#include <string>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

namespace nolta {

// The camera on Qt Multimedia. Its Qt objects (QCamera, QMediaCaptureSession, QVideoSink) live on a
// thread of their own with its own event loop, so that opening and switching the camera never holds up
// the main thread. The port's blocking calls come from the camera queue and wait there for that thread;
// the permission calls run on the main thread and never block it: inside a flatpak or a snap the
// desktop portal is asked, outside one the video nodes' permissions answer.
class QtCameraDevice final : public CameraDevice {
public:
    // `deviceDirectory` holds the video device nodes whose permissions decide outside a sandbox.
    explicit QtCameraDevice(std::string deviceDirectory = "/dev");
    ~QtCameraDevice() override;

    QtCameraDevice(const QtCameraDevice&) = delete;
    QtCameraDevice& operator=(const QtCameraDevice&) = delete;

    CameraAuthorization authorizationStatus() override;
    void requestAccess(std::function<void(bool granted)> answer) override;

    std::optional<CameraInput> discover() override;
    bool configure(const CameraInput& input) override;
    bool isRunning() override;
    CameraStart startRunning(double timeout) override;
    void stopRunning() override;

    // The running session's pictures, on the main thread; lives as long as this object.
    QtCameraFrames* frames() const { return frames_; }

private:
    struct Session;  // the Qt objects on the camera thread

    // Runs `work` on the camera thread and waits for it; never call it there or on the main thread.
    template <class F>
    auto onCameraThread(F work);
    Session& session();  // camera thread only

    std::string deviceDirectory_;
    bool sandboxed_;
    QThread thread_;
    QObject* context_ = nullptr;  // lives on `thread_`
    QtCameraFrames* frames_ = nullptr;
    std::unique_ptr<Session> session_;  // created and destroyed on `thread_`
};

}  // namespace nolta
