#pragma once

#include <functional>

namespace nolta {

// In-process notifications of the application, delivered on the main thread.
class AppEvents {
public:
    virtual ~AppEvents() = default;
    virtual void onScreenParametersChanged(std::function<void()> handler) = 0;
    // Any menu of the process starts or ends tracking.
    virtual void onMenuDidBeginTracking(std::function<void()> handler) = 0;
    virtual void onMenuDidEndTracking(std::function<void()> handler) = 0;
};

}  // namespace nolta
