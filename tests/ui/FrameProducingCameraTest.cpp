/*
 * Runs a real camera session on the frame-producing fake inside Qt's event loop and reads raw
 * pixels from the last frame. It waits for the running status and three frames, compares the two
 * halves' colours, then checks that stopping ends the flow without a frame lost.
 */
#include "FrameProducingCamera.h"

#include "Mirror/Camera.h"
#include "platform/linux/qt/QtMainQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

using namespace nolta;
using namespace nolta::testing;

namespace {

// Gives the predicate's last answer, not whether time ran out, so a condition met at the very end
// still counts. A pass waits at most 10 ms for events.
template <class Predicate>
bool processEventsUntil(Predicate done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return done();
}

FrameProducingCamera::Yuv yuvAt(QVideoFrame frame, int x, int y)
{
    frame.map(QVideoFrame::ReadOnly);
    // Two neighbouring pixels share four bytes, so x is rounded down to even: x = 5 starts at byte
    // 4 * 2 = 8. The first and third bytes are the pair's brightnesses, the second and fourth its
    // shared U and V.
    const unsigned char* pair = frame.bits(0) + y * frame.bytesPerLine(0) + (x & ~1) * 2;
    const FrameProducingCamera::Yuv yuv{pair[0], pair[1], pair[3]};
    frame.unmap();
    return yuv;
}

bool operator==(FrameProducingCamera::Yuv a, FrameProducingCamera::Yuv b)
{
    return a.y == b.y && a.u == b.u && a.v == b.v;
}

// The fake the mirror's view tests and benchmark rely on: driven by the real camera session, it produces
// its marked picture only between start and stop.
TEST(FrameProducingCameraTest, ProducesTheMarkedPictureOnlyWhileTheCameraRuns)
{
    QtMainQueue mainQueue;
    auto device = std::make_shared<FrameProducingCamera>();
    auto camera = std::make_shared<Camera>(CameraPlatform{mainQueue, device});
    QVideoFrame last;
    int received = 0;
    QObject::connect(device->frames(), &QtCameraFrames::frameArrived, [&](const QVideoFrame& frame) {
        last = frame;
        ++received;
    });

    camera->start();
    ASSERT_TRUE(processEventsUntil([&] { return camera->status() == Camera::Status::running && received >= 3; }));
    ASSERT_EQ(last.size(), QSize(FrameProducingCamera::width, FrameProducingCamera::height));
    EXPECT_TRUE(yuvAt(last, 0, 0) == FrameProducingCamera::left);
    EXPECT_TRUE(yuvAt(last, FrameProducingCamera::width / 2 - 2, 719) == FrameProducingCamera::left);
    EXPECT_TRUE(yuvAt(last, FrameProducingCamera::width / 2, 0) == FrameProducingCamera::right);
    EXPECT_TRUE(yuvAt(last, FrameProducingCamera::width - 1, 719) == FrameProducingCamera::right);

    camera->stop();
    ASSERT_TRUE(processEventsUntil([&] { return !device->producing(); }));
    EXPECT_EQ(camera->status(), Camera::Status::idle);
    // Both counts cover the whole run, because the handler was connected before the start.
    EXPECT_EQ(device->producedFrames(), received);
}

}  // namespace
