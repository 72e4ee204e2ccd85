#pragma once

namespace nolta {

class LoginItems;

// The settings menu's "Beim Anmelden öffnen" toggle. It starts as the login-item service reports
// (on only when enabled) and registers or unregisters Nolta when switched; a call that fails leaves the
// toggle showing what the service then reports.
class LaunchAtLogin {
public:
    explicit LaunchAtLogin(LoginItems& loginItems);

    bool isOn() const { return on_; }
    // The toggle was switched to `on`. Switching to the value it already has does nothing.
    void set(bool on);

private:
    void apply(bool on, bool mayCorrect);

    LoginItems& loginItems_;
    bool on_;
};

}  // namespace nolta
