#pragma once

#include <functional>
#include <string>

namespace nolta {

// Tokens with which the compositor lets another program come to the front (xdg_activation_v1 under
// Wayland), granted for the user's last click on one of Nolta's surfaces. Main thread.
class ActivationTokens {
public:
    virtual ~ActivationTokens() = default;
    // `done` gets the token on the main thread, or "" when the compositor gives none.
    virtual void request(std::function<void(std::string token)> done) = 0;
};

}  // namespace nolta
