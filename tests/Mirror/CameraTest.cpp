#include "Mirror/Camera.h"

#include "support/FakeCameraDevice.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/ManualTaskQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace nolta;
using namespace nolta::testing;
using Status = Camera::Status;
using Calls = std::vector<std::string>;
using Statuses = std::vector<Status>;

namespace {

struct CameraTest : ::testing::Test {
    ManualClock clock;
    ManualMainQueue mainQueue{clock};
    std::shared_ptr<ManualTaskQueue> queue = std::make_shared<ManualTaskQueue>();
    std::shared_ptr<FakeCameraDevice> device = std::make_shared<FakeCameraDevice>();
    std::shared_ptr<Camera> camera = std::make_shared<Camera>(CameraPlatform{mainQueue, device, queue});
    Statuses seen;  // every status change, in order

    void SetUp() override { follow(); }

    // A fresh camera on a fresh device, which `prepare` sets up first; its statuses followed from the start.
    void renew(const std::function<void(FakeCameraDevice&)>& prepare = {})
    {
        device = std::make_shared<FakeCameraDevice>();
        if (prepare) {
            prepare(*device);
        }
        camera = std::make_shared<Camera>(CameraPlatform{mainQueue, device, queue});
        seen.clear();
        follow();
    }

    // Each change callback records the new status and then registers again, so that the following
    // change is seen as well. A registration belongs to the camera held at that moment; a test
    // that replaces camera and reads seen must call this again.
    void follow()
    {
        withObservationTracking([this] { (void)camera->status(); },
                                [this] {
                                    seen.push_back(camera->status());
                                    follow();
                                });
    }

    // Lets the camera queue and the main queue run until both are idle.
    void settle()
    {
        // Device work reports back through the main queue, so that queue runs second. If running
        // it left new device work behind, another round follows.
        do {
            queue->runAll();
            mainQueue.runPending();
        } while (queue->size() > 0);
    }
};

// Tests compare this with the whole call log, so an extra, repeated or reordered call fails too.
const Calls startedOnce{"discover", "configure cam0", "start"};

TEST_F(CameraTest, OpeningAndClosingWithinTheDelayNeverTouchesTheCamera)
{
    camera->start(Camera::mirrorStartDelay);
    ASSERT_NE(camera->pendingStart(), nullptr);
    mainQueue.advance(0.44);
    camera->stop();
    EXPECT_EQ(camera->pendingStart(), nullptr);
    // Moves time on so that a timer left alive by stop() could fire; it would then show up as a
    // device call or a status change.
    mainQueue.advance(2);
    settle();
    EXPECT_TRUE(device->calls.empty());
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(mainQueue.scheduledCount(), 0u);
}

TEST_F(CameraTest, ALaterDelayedStartReplacesTheEarlierOne)
{
    camera->start(0.45);
    mainQueue.advance(0.2);
    camera->start(0.45);
    EXPECT_EQ(mainQueue.scheduledCount(), 1u);
    // The clock now stands at 0.2 + 0.44 = 0.64 s. The first start would have fired at 0.45 s,
    // while the second is due at 0.2 + 0.45 = 0.65 s, which the step of 0.02 s below passes.
    mainQueue.advance(0.44);  // well past the first one's time
    EXPECT_EQ(camera->status(), Status::idle);
    EXPECT_EQ(queue->size(), 0u);
    mainQueue.advance(0.02);
    EXPECT_TRUE(camera->wanted());
    EXPECT_EQ(camera->pendingStart(), nullptr);
    settle();
    EXPECT_EQ(device->calls, startedOnce);
    EXPECT_EQ(seen, (Statuses{Status::starting, Status::running}));
}

// The session is configured once; later starts only run it again, each passing through starting.
TEST_F(CameraTest, StartRunsTheSessionAndStopSwitchesItOff)
{
    camera->start();
    // The status changes within start() itself; running is reported only once both queues have
    // run.
    EXPECT_EQ(camera->status(), Status::starting);
    settle();
    EXPECT_EQ(camera->status(), Status::running);
    EXPECT_TRUE(camera->configured());
    EXPECT_TRUE(device->running);

    // This start adds another starting and running to seen but no further call to the device's
    // log.
    camera->start();  // again while running
    settle();
    camera->stop();
    // The status is idle at once, while the device is switched off by queued work.
    EXPECT_EQ(camera->status(), Status::idle);
    settle();
    EXPECT_FALSE(device->running);

    camera->start();
    settle();
    EXPECT_EQ(device->calls, (Calls{"discover", "configure cam0", "start", "stop", "start"}));
    EXPECT_EQ(seen, (Statuses{Status::starting, Status::running, Status::starting, Status::running, Status::idle,
                              Status::starting, Status::running}));
}

// The expected list is the complete status sequence: a refusal known beforehand goes straight to
// denied, one given as an answer passes through starting first.
struct PermissionCase {
    const char* name;
    CameraAuthorization authorization;
    std::optional<bool> answer;  // the user's answer to the question, if one is asked
    Statuses expected;
    bool asked;
    bool ran;
};

TEST_F(CameraTest, PermissionDecidesBeforeTheCameraIsTouched)
{
    const PermissionCase cases[] = {
        {"authorized", CameraAuthorization::authorized, std::nullopt, {Status::starting, Status::running}, false, true},
        {"asked and granted", CameraAuthorization::notDetermined, true, {Status::starting, Status::running}, true, true},
        {"asked and refused", CameraAuthorization::notDetermined, false, {Status::starting, Status::denied}, true,
         false},
        {"denied", CameraAuthorization::denied, std::nullopt, {Status::denied}, false, false},
        {"restricted", CameraAuthorization::restricted, std::nullopt, {Status::denied}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        renew([&](FakeCameraDevice& fresh) { fresh.authorization = c.authorization; });

        camera->start();
        EXPECT_EQ(device->pendingAnswer != nullptr, c.asked);
        if (c.answer) {
            EXPECT_EQ(camera->status(), Status::starting);  // while the question is open
            device->answer(*c.answer);
        }
        settle();
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(device->running, c.ran);
    }
}

// Granting access in the settings and reopening the mirror recovers.
TEST_F(CameraTest, AStartAfterARefusalAsksAgain)
{
    device->authorization = CameraAuthorization::denied;
    camera->start();
    camera->stop();
    // A stop turns starting or running into idle but leaves a refusal visible.
    EXPECT_EQ(camera->status(), Status::denied);

    device->authorization = CameraAuthorization::notDetermined;
    camera->start();
    device->answer(true);
    settle();
    EXPECT_EQ(camera->status(), Status::running);
}

TEST_F(CameraTest, StopWhileThePermissionQuestionIsOpenKeepsTheCameraOffAfterAGrant)
{
    device->authorization = CameraAuthorization::notDetermined;
    camera->start();
    camera->stop();
    EXPECT_EQ(camera->status(), Status::idle);
    // The grant arrives after the stop; a call log holding only the question shows that the start
    // is not taken up again.
    device->answer(true);
    settle();
    EXPECT_EQ(camera->status(), Status::idle);
    EXPECT_EQ(device->calls, (Calls{"requestAccess"}));
}

// A stop that overtakes a start: the queue's order and the wanted check on the main queue leave the camera
// off and the status idle, whichever side the stop reaches first.
TEST_F(CameraTest, AStopThatOvertakesAStartLeavesTheCameraOff)
{
    struct Case {
        const char* name;
        bool startRanOnQueue;  // the session started before stop() was called
    };
    for (const Case c : {Case{"session started, main queue not yet told", true},
                         Case{"stop queued behind the start", false}}) {
        SCOPED_TRACE(c.name);
        renew();

        camera->start();
        if (c.startRanOnQueue) {
            queue->runAll();
            EXPECT_TRUE(device->running);
        }
        camera->stop();
        settle();
        EXPECT_FALSE(device->running);
        EXPECT_EQ(camera->status(), Status::idle);
        EXPECT_EQ(seen, (Statuses{Status::starting, Status::idle}));
        EXPECT_EQ(device->calls, (Calls{"discover", "configure cam0", "start", "stop"}));
    }
}

TEST_F(CameraTest, WithoutAUsableCameraItIsUnavailableAndTheNextStartLooksAgain)
{
    struct Case {
        const char* name;
        bool found;
        bool opens;
        Calls calls;
    };
    for (const auto& c : {Case{"no camera", false, true, {"discover"}},
                          Case{"camera cannot be opened", true, false, {"discover", "configure cam0"}}}) {
        SCOPED_TRACE(c.name);
        renew([&](FakeCameraDevice& fresh) {
            if (!c.found) {
                fresh.camera.reset();
            }
            fresh.opens = c.opens;
        });

        camera->start();
        settle();
        EXPECT_EQ(camera->status(), Status::unavailable);
        EXPECT_FALSE(camera->configured());
        EXPECT_EQ(device->calls, c.calls);
        camera->stop();
        settle();
        EXPECT_EQ(camera->status(), Status::unavailable);

        device->camera = CameraInput{"cam0", "USB Camera"};  // plugged in meanwhile
        device->opens = true;
        device->calls.clear();
        camera->start();
        settle();
        EXPECT_EQ(camera->status(), Status::running);
        EXPECT_EQ(device->calls, startedOnce);
    }
}

// A camera another program holds refuses to start or never answers: the mirror shows it as unavailable, the
// log says why once, a start that comes in too late is switched off again, and the next start tries anew.
TEST_F(CameraTest, AStartThatFailsOrNeverAnswersIsUnavailableAndLoggedOnce)
{
    const std::string late = "Kamera: Start fehlgeschlagen: keine Antwort nach 5 s";
    struct Case {
        const char* name;
        std::string refusal;
        bool answersInTime;
        std::string line;
        Calls calls;  // the failed start and the next one
    };
    const Case cases[] = {
        {"refused", "Device or resource busy", true, "Kamera: Start fehlgeschlagen: Device or resource busy",
         {"discover", "configure cam0", "start", "discover", "configure cam0", "start"}},
        {"no answer in time, then running", "", false, late,
         {"discover", "configure cam0", "start", "stop", "start"}},
        {"no answer in time, then refused", "Device or resource busy", false, late,
         {"discover", "configure cam0", "start", "discover", "configure cam0", "start"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        renew([&](FakeCameraDevice& fresh) { fresh.refusal = c.refusal; });

        camera->start();
        if (c.answersInTime) {
            settle();
        } else {
            mainQueue.advance(Camera::startTimeout - 0.01);
            EXPECT_EQ(camera->status(), Status::starting);
            mainQueue.advance(0.01);
            EXPECT_EQ(camera->status(), Status::unavailable);
            settle();  // the late answer, and the stop queued behind the start
        }
        EXPECT_EQ(seen, (Statuses{Status::starting, Status::unavailable}));
        EXPECT_FALSE(device->running);
        EXPECT_EQ(device->startTimeout, Camera::startTimeout);
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
        EXPECT_EQ(mainQueue.scheduledCount(), 0u);

        device->refusal.clear();
        camera->start();
        settle();
        EXPECT_EQ(camera->status(), Status::running);
        EXPECT_EQ(device->calls, c.calls);
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
        camera->stop();
        settle();
    }
}

// A start that answers in time, or a stop, leaves no time-out behind to spoil a later status.
TEST_F(CameraTest, NoTimeOutOutlivesItsStart)
{
    LogCapture log;
    camera->start();
    settle();
    EXPECT_EQ(mainQueue.scheduledCount(), 0u);
    camera->stop();
    camera->start();
    camera->stop();  // before the queue ran the start
    EXPECT_EQ(mainQueue.scheduledCount(), 0u);
    mainQueue.advance(2 * Camera::startTimeout);
    settle();
    EXPECT_EQ(camera->status(), Status::idle);
    EXPECT_FALSE(device->running);
    EXPECT_TRUE(log.lines().empty());
}

// Once the camera is gone its queued work does nothing, but a queued stop still switches the light off.
TEST_F(CameraTest, AGoneCameraTouchesNothingButStillStopsTheSession)
{
    // First case: the camera goes while its delay is still running, and nothing reaches the task
    // queue when the time comes.
    camera->start(0.45);
    camera.reset();
    mainQueue.advance(1);
    EXPECT_EQ(queue->size(), 0u);

    camera = std::make_shared<Camera>(CameraPlatform{mainQueue, device, queue});
    // Second case: the start is already on the task queue when the camera goes, and running it
    // leaves the device alone.
    camera->start();
    camera.reset();
    settle();
    EXPECT_TRUE(device->calls.empty());

    camera = std::make_shared<Camera>(CameraPlatform{mainQueue, device, queue});
    camera->start();
    queue->runAll();
    // Third case: the queued stop has to work without the camera object, or the device would stay
    // on. The device is the same one throughout, so the log below also covers the two earlier
    // cases.
    camera->stop();
    camera.reset();
    settle();
    EXPECT_FALSE(device->running);
    EXPECT_EQ(device->calls, (Calls{"discover", "configure cam0", "start", "stop"}));
}

}  // namespace
