#pragma once

#include "platform/CameraDevice.h"
#include "platform/linux/qt/QtCameraFrames.h"

#include <QObject>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <array>
#include <atomic>
#include <cstring>

namespace nolta::testing {

// A camera for the view tests and the benchmarks: authorized, always found, and while running it delivers
// a 1280 × 720 test picture 30 times a second through the same QtCameraFrames the real camera uses. The
// picture's left half is red and its right half blue, so a mirrored view shows blue on the left. The
// picture is drawn twice, into two buffers that the frames take turns with: producing frames costs next to
// nothing and a measurement sees the view's work, yet each frame is new to the video sink, which ignores
// a frame equal to the one it has.
class FrameProducingCamera final : public CameraDevice {
public:
    static constexpr int width = 1280;
    static constexpr int height = 720;
    static constexpr int framesPerSecond = 30;
    // The two halves in YUV (BT.601, limited range), as a USB camera sends them.
    struct Yuv {
        unsigned char y, u, v;
    };
    static constexpr Yuv left{81, 90, 240};    // red
    static constexpr Yuv right{41, 240, 110};  // blue

    // Main thread.
    FrameProducingCamera() : pictures_{makePicture(), makePicture()}
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1000 / framesPerSecond);
        QObject::connect(&timer_, &QTimer::timeout, &frames_, [this] {
            Q_EMIT frames_.frameArrived(pictures_[static_cast<std::size_t>(produced_) % pictures_.size()]);
            ++produced_;
        });
    }

    QtCameraFrames* frames() { return &frames_; }
    int producedFrames() const { return produced_; }
    bool producing() const { return timer_.isActive(); }

    CameraAuthorization authorizationStatus() override { return CameraAuthorization::authorized; }
    void requestAccess(std::function<void(bool)> answer) override { answer(true); }
    std::optional<CameraInput> discover() override { return CameraInput{"test-pattern", "Testbild"}; }
    bool configure(const CameraInput&) override { return true; }
    bool isRunning() override { return running_; }
    // Called from the camera queue: the timer is switched on the main thread, without waiting for it.
    CameraStart startRunning(double) override
    {
        running_ = true;
        QMetaObject::invokeMethod(&frames_, [this] { timer_.start(); }, Qt::QueuedConnection);
        return {true, {}};
    }
    void stopRunning() override
    {
        running_ = false;
        QMetaObject::invokeMethod(&frames_, [this] { timer_.stop(); }, Qt::QueuedConnection);
    }

private:
    static QVideoFrame makePicture()
    {
        QVideoFrame frame(QVideoFrameFormat(QSize(width, height), QVideoFrameFormat::Format_YUYV));
        frame.map(QVideoFrame::WriteOnly);
        for (int row = 0; row < height; ++row) {
            unsigned char* line = frame.bits(0) + row * frame.bytesPerLine(0);
            for (int x = 0; x < width; x += 2) {
                const Yuv& c = x < width / 2 ? left : right;
                const unsigned char pair[4] = {c.y, c.u, c.y, c.v};
                std::memcpy(line + x * 2, pair, sizeof pair);
            }
        }
        frame.unmap();
        return frame;
    }

    QtCameraFrames frames_;
    QTimer timer_;
    std::array<QVideoFrame, 2> pictures_;
    std::atomic<bool> running_{false};
    int produced_ = 0;
};

}  // namespace nolta::testing
