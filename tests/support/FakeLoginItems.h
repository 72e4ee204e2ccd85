/*
 * Keeps a login-item status in memory that registering and unregistering change at once.
 */
#pragma once

#include "platform/LoginItems.h"

namespace nolta::testing {

// A login-item service that succeeds or refuses as the test says.
class FakeLoginItems final : public LoginItems {
public:
    // While set, both requests return false and leave the status as it was, though the calls are
    // still counted.
    bool refuses = false;
    // Public, so a test can also put the service into a state that neither request produces.
    LoginItemStatus current = LoginItemStatus::NotRegistered;
    int registerCalls = 0;
    int unregisterCalls = 0;

    bool registerApp() override
    {
        ++registerCalls;
        if (refuses) {
            return false;
        }
        current = LoginItemStatus::Enabled;
        return true;
    }
    bool unregisterApp() override
    {
        ++unregisterCalls;
        if (refuses) {
            return false;
        }
        current = LoginItemStatus::NotRegistered;
        return true;
    }
    LoginItemStatus status() const override { return current; }
};

}  // namespace nolta::testing
