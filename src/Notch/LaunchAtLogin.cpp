#include "Notch/LaunchAtLogin.h"

#include "platform/LoginItems.h"

namespace nolta {

LaunchAtLogin::LaunchAtLogin(LoginItems& loginItems)
    : loginItems_(loginItems), on_(loginItems.status() == LoginItemStatus::Enabled)
{
}

void LaunchAtLogin::set(bool on)
{
    if (on == on_) {
        return;
    }
    on_ = on;
    apply(on, true);
}

void LaunchAtLogin::apply(bool on, bool mayCorrect)
{
    const bool succeeded = on ? loginItems_.registerApp() : loginItems_.unregisterApp();
    if (succeeded) {
        return;
    }
    const bool reported = loginItems_.status() == LoginItemStatus::Enabled;
    if (reported == on_) {
        return;
    }
    on_ = reported;
    // The corrected value is applied like a switch of the toggle, but only once: no third call follows.
    if (mayCorrect) {
        apply(reported, false);
    }
}

}  // namespace nolta
