#pragma once

#include "platform/linux/ActivationTokens.h"

namespace nolta {

class WaylandDisplay;

// Activation tokens from the compositor's xdg_activation_v1, for the last button press on one of Nolta's
// surfaces (its serial and the seat), so that the program handed the token may take the focus the click
// meant for it.
class WaylandActivation final : public ActivationTokens {
public:
    explicit WaylandActivation(WaylandDisplay& display) : display_(display) {}

    // "" where the compositor offers no xdg_activation_v1 or no connection is up.
    void request(std::function<void(std::string token)> done) override;

private:
    WaylandDisplay& display_;
};

}  // namespace nolta
