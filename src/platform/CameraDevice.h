#pragma once

#include <functional>
#include <optional>
#include <string>

namespace nolta {

// Whether Nolta may use the camera, as the desktop answers it.
enum class CameraAuthorization {
    notDetermined,  // the user has not been asked yet
    authorized,
    denied,
    restricted,  // a policy forbids it; the user cannot grant it
};

// A camera the desktop offers.
struct CameraInput {
    std::string id;  // stable while the camera stays plugged in
    std::string name;
    friend bool operator==(const CameraInput&, const CameraInput&) = default;
};

// How switching the camera on ended.
struct CameraStart {
    bool running = false;
    std::string failure;  // why not, in words for the log
};

// The camera behind the mirror: the permission question, discovery, and the one capture session. The
// session's pictures go to the adapter's frame sink, which the composition root hands to the view layer;
// they never pass through the core.
class CameraDevice {
public:
    virtual ~CameraDevice() = default;

    // Main thread; answers at once.
    virtual CameraAuthorization authorizationStatus() = 0;
    // Main thread; asks for access and calls `answer` once, on any thread.
    virtual void requestAccess(std::function<void(bool granted)> answer) = 0;

    // The rest may block: the camera queue calls them, one at a time, never the main thread.

    // The camera to use: the desktop's default camera first, else the first one found; none without one.
    virtual std::optional<CameraInput> discover() = 0;
    // Creates the session's input for `input` and configures the session once with it, at the best
    // picture the mirror can use. False when the camera cannot be opened. An input the session does not
    // accept is skipped: the session then runs without a picture.
    virtual bool configure(const CameraInput& input) = 0;
    virtual bool isRunning() = 0;
    // Blocks until the camera delivers its first picture, fails, or `timeout` seconds have passed; a camera
    // that has not switched on by then is switched off again.
    virtual CameraStart startRunning(double timeout) = 0;
    // Blocks until the camera has switched off.
    virtual void stopRunning() = 0;
};

}  // namespace nolta
