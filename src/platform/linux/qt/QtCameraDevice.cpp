/*
 * Drives a Qt Multimedia capture session on its own thread, while callers on other threads wait
 * for each result. The constructor starts that thread and queues the building of the session;
 * later camera calls are posted to `context_` and block until done. An id from `discover` is
 * turned by `configure` into a camera attached to the session, which `startRunning` needs before
 * it can wait for a picture. Pictures leave by the sink's signal to `frames_`, apart from those
 * calls.
 */
#include "platform/linux/qt/QtCameraDevice.h"

#include "platform/CameraFormat.h"
#include "platform/linux/VideoNodes.h"
#include "platform/linux/dbus/PortalCamera.h"
#include "platform/linux/gstreamer/AudioDeviceProviders.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QEventLoop>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <type_traits>
#include <vector>

namespace nolta {

namespace {

// JPEG pictures must be decoded before they can be drawn. The answer becomes the last field of
// each entry that `configure` hands to `chooseCameraFormat`.
bool cheapToShow(QVideoFrameFormat::PixelFormat format)
{
    return format != QVideoFrameFormat::Format_Invalid && format != QVideoFrameFormat::Format_Jpeg;
}

// Looks the device up afresh by the UTF-8 bytes of its id; a null device means that none matches.
QCameraDevice findDevice(const QString& id)
{
    for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
        if (device.id() == id.toUtf8()) {
            return device;
        }
    }
    return {};
}

}  // namespace

struct QtCameraDevice::Session {
    QMediaCaptureSession capture;
    QVideoSink sink;
    std::unique_ptr<QCamera> camera;

    // Detaches both before the members go: they are destroyed in reverse order, so camera and sink
    // die before `capture`, which would otherwise still refer to them.
    ~Session()
    {
        capture.setCamera(nullptr);
        capture.setVideoSink(nullptr);
    }
};

QtCameraDevice::QtCameraDevice(std::string deviceDirectory)
    : deviceDirectory_(std::move(deviceDirectory)), sandboxed_(runsInSandbox()), frames_(new QtCameraFrames)
{
    thread_.setObjectName(QStringLiteral("nolta.camera-qt"));
    thread_.start();
    context_ = new QObject;
    // Functors invoked on `context_` run in the thread it lives in, so this move is what brings
    // all later work to the camera thread.
    context_->moveToThread(&thread_);
    // The media backend starts up (device probing included) on the camera thread, not on the main thread.
    QMetaObject::invokeMethod(
        context_,
        [this] {
            keepAudioServerOutOfDeviceMonitors();
            session();
        },
        Qt::QueuedConnection);
}

QtCameraDevice::~QtCameraDevice()
{
    // Must come before `quit()`: without a running event loop the blocking call would never
    // return. It also waits for the constructor's queued work, which uses `this`.
    QMetaObject::invokeMethod(
        context_,
        [this] {
            if (session_ && session_->camera) {
                session_->camera->stop();
            }
            session_.reset();
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    // Deleted from here only once its thread has ended. `frames_` goes last, when the sink that
    // feeds it no longer exists.
    delete context_;
    delete frames_;
}

template <class F>
auto QtCameraDevice::onCameraThread(F work)
{
    using Result = std::invoke_result_t<F>;
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(context_, std::move(work), Qt::BlockingQueuedConnection);
    } else {
        // The result type needs a default value to be assigned over. Capturing by reference works
        // because the call returns only after the lambda has run.
        Result result{};
        QMetaObject::invokeMethod(context_, [&] { result = work(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

// Built on first use, so whichever work reaches the camera thread first finds a session; later
// calls get the same one.
QtCameraDevice::Session& QtCameraDevice::session()
{
    if (!session_) {
        session_ = std::make_unique<Session>();
        session_->capture.setVideoSink(&session_->sink);
        // Emitted on whichever thread the backend delivers from; reaches the main thread queued.
        QObject::connect(&session_->sink, &QVideoSink::videoFrameChanged, frames_, &QtCameraFrames::frameArrived);
    }
    return *session_;
}

CameraAuthorization QtCameraDevice::authorizationStatus()
{
    // The portal keeps the user's answer, so inside a sandbox every start asks it and it answers at once.
    return sandboxed_ ? CameraAuthorization::notDetermined : videoNodeAuthorization(deviceDirectory_);
}

// Outside a sandbox `answer` is called before this returns.
void QtCameraDevice::requestAccess(std::function<void(bool)> answer)
{
    if (sandboxed_) {
        portalCamera::requestAccess(std::move(answer));
        return;
    }
    answer(videoNodeAuthorization(deviceDirectory_) == CameraAuthorization::authorized);
}

std::optional<CameraInput> QtCameraDevice::discover()
{
    if (sandboxed_ && portalCamera::isCameraPresent() == false) {
        return std::nullopt;
    }
    return onCameraThread([this]() -> std::optional<CameraInput> {
        session();
        QCameraDevice device = QMediaDevices::defaultVideoInput();
        // Without a default device the first one listed is taken; no device at all gives an empty
        // result.
        if (device.isNull()) {
            const auto all = QMediaDevices::videoInputs();
            if (all.isEmpty()) {
                return std::nullopt;
            }
            device = all.constFirst();
        }
        return CameraInput{QString::fromUtf8(device.id()).toStdString(), device.description().toStdString()};
    });
}

bool QtCameraDevice::configure(const CameraInput& input)
{
    return onCameraThread([&] {
        Session& s = session();
        const QCameraDevice device = findDevice(QString::fromStdString(input.id));
        if (device.isNull()) {
            return false;  // unplugged since discovery
        }
        auto camera = std::make_unique<QCamera>(device);
        // Failing up to here leaves the session's previous camera attached and untouched.
        if (camera->error() != QCamera::NoError) {
            return false;
        }
        const QList<QCameraFormat> offered = device.videoFormats();
        // Kept in the same order and number as `offered`, since the chosen index is used on that
        // list. Without a choice the camera keeps its own format.
        std::vector<CameraFormat> formats;
        formats.reserve(offered.size());
        for (const QCameraFormat& f : offered) {
            formats.push_back({f.resolution().width(), f.resolution().height(), f.maxFrameRate(),
                               cheapToShow(f.pixelFormat())});
        }
        if (const auto chosen = chooseCameraFormat(formats)) {
            camera->setCameraFormat(offered.at(static_cast<qsizetype>(*chosen)));
        }
        // The new camera is attached before the assignment below destroys the old one, so the
        // session never points at a deleted camera.
        s.capture.setCamera(camera.get());
        s.camera = std::move(camera);
        return true;
    });
}

bool QtCameraDevice::isRunning()
{
    return onCameraThread([this] { return session_ && session_->camera && session_->camera->isActive(); });
}

// Waits in a nested event loop that ends with the first valid picture, a camera error or the
// timeout, so signals still arrive while the caller is blocked. A timeout of 2.5 becomes 2500 ms.
CameraStart QtCameraDevice::startRunning(double timeout)
{
    return onCameraThread([this, timeout]() -> CameraStart {
        Session& s = session();
        QCamera* camera = s.camera.get();
        if (!camera) {
            return {false, "keine Kamera eingerichtet"};
        }
        // Qt's GStreamer camera calls itself active at once, even when the device is held by another program
        // or fails: only a picture shows that it runs.
        bool pictured = false;
        QEventLoop waiting;
        // With `waiting` as context the lambda runs on this thread, even for frames delivered from
        // another, and is disconnected when the loop object dies, before `pictured` does.
        QObject::connect(&s.sink, &QVideoSink::videoFrameChanged, &waiting, [&](const QVideoFrame& frame) {
            if (frame.isValid()) {
                pictured = true;
                waiting.quit();
            }
        });
        QObject::connect(camera, &QCamera::errorOccurred, &waiting, &QEventLoop::quit);
        QTimer::singleShot(static_cast<int>(timeout * 1000), &waiting, &QEventLoop::quit);
        camera->start();
        // An error raised inside `start()` has already called `quit()`, which does nothing to a
        // loop not yet running; entering it then would sit out the whole timeout.
        if (!pictured && camera->error() == QCamera::NoError) {
            waiting.exec();
        }
        if (pictured) {
            return {true, {}};
        }
        camera->stop();
        if (camera->error() != QCamera::NoError) {
            return {false, camera->errorString().toStdString()};
        }
        return {false, "kein Bild nach " + QString::number(timeout).toStdString() + " s"};
    });
}

void QtCameraDevice::stopRunning()
{
    // The camera stays attached, so `startRunning` can follow without another `configure`.
    onCameraThread([this] {
        if (session_ && session_->camera) {
            session_->camera->stop();
        }
    });
}

}  // namespace nolta
