#pragma once

#include "platform/CameraDevice.h"
#include "platform/CameraPrivacySettings.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nolta::testing {

// A camera that records what was done to it. The permission question stays open until the test answers.
class FakeCameraDevice final : public CameraDevice {
public:
    CameraAuthorization authorization = CameraAuthorization::authorized;
    std::optional<CameraInput> camera = CameraInput{"cam0", "Integrated Camera"};
    bool opens = true;  // configure succeeds
    std::string refusal;  // when set, a start fails with this reason

    CameraAuthorization authorizationStatus() override { return authorization; }
    void requestAccess(std::function<void(bool)> answer) override
    {
        calls.push_back("requestAccess");
        pendingAnswer = std::move(answer);
    }

    std::optional<CameraInput> discover() override
    {
        calls.push_back("discover");
        return camera;
    }
    bool configure(const CameraInput& input) override
    {
        calls.push_back("configure " + input.id);
        return opens;
    }
    bool isRunning() override { return running; }
    CameraStart startRunning(double timeout) override
    {
        calls.push_back("start");
        startTimeout = timeout;
        running = refusal.empty();
        return {running, refusal};
    }
    void stopRunning() override
    {
        calls.push_back("stop");
        running = false;
    }

    // Answers the open permission question, as the desktop would from any thread.
    void answer(bool granted)
    {
        auto pending = std::move(pendingAnswer);
        pendingAnswer = nullptr;
        pending(granted);
    }

    std::vector<std::string> calls;
    std::function<void(bool)> pendingAnswer;
    bool running = false;
    double startTimeout = 0;  // of the last start
};

// Counts how often "Kamera erlauben" asked for the privacy settings.
class FakeCameraPrivacySettings final : public CameraPrivacySettings {
public:
    void open() override { ++opened; }
    int opened = 0;
};

}  // namespace nolta::testing
