#pragma once

namespace nolta {

enum class LoginItemStatus { NotRegistered, Enabled, RequiresApproval, NotFound };

// Starting Nolta when the user logs in.
class LoginItems {
public:
    virtual ~LoginItems() = default;
    // Each returns whether the call succeeded.
    virtual bool registerApp() = 0;
    virtual bool unregisterApp() = 0;
    virtual LoginItemStatus status() const = 0;
};

}  // namespace nolta
