#pragma once

#include "platform/Haptics.h"

namespace nolta {

// Linux desktops have no haptic device to drive; the setting stays and nothing is played.
class NoHaptics final : public Haptics {
public:
    bool available() const override;
    void playAlignment() override;
};

}  // namespace nolta
