#pragma once

#include "base/Observation.h"

#include <functional>
#include <memory>

namespace nolta {

// Keeps reading a core model under observation: `read` runs now and again after every change of what it
// read, each time followed by `changed`. It stops once `owner` is gone.
inline void observeContinuously(std::weak_ptr<void> owner, std::function<void()> read,
                                std::function<void()> changed)
{
    withObservationTracking(read, [owner, read, changed]() {
        if (owner.expired()) {
            return;
        }
        observeContinuously(owner, read, changed);
        changed();
    });
}

}  // namespace nolta
