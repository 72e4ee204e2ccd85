/*
 * Keeps the handlers registered for notifications and application events and lets a test run them
 * at once, in registration order. Handlers cannot be unregistered, so whatever they refer to must
 * still exist at the last `post` or `fire`.
 */
#pragma once

#include "platform/AppEvents.h"
#include "platform/CrossProcessNotifications.h"

#include <map>
#include <vector>

namespace nolta::testing {

class FakeNotifications final : public CrossProcessNotifications {
public:
    std::map<std::string, std::vector<std::function<void()>>> observers;
    std::map<std::string, NotificationFolding> foldings;
    void observe(const std::string& name, std::function<void()> handler, NotificationFolding folding) override
    {
        observers[name].push_back(std::move(handler));
        // Kept per name, not per observer: a second `observe` of the same name replaces the
        // folding. `post` does not apply it.
        foldings[name] = std::move(folding);
    }
    void post(const std::string& name)
    {
        // An unobserved name gets an empty entry here, so posting it runs nothing.
        for (auto& handler : observers[name]) {
            handler();
        }
    }
};

class FakeAppEvents final : public AppEvents {
public:
    std::vector<std::function<void()>> screenChanged, menuBegan, menuEnded;
    void onScreenParametersChanged(std::function<void()> h) override { screenChanged.push_back(std::move(h)); }
    void onMenuDidBeginTracking(std::function<void()> h) override { menuBegan.push_back(std::move(h)); }
    void onMenuDidEndTracking(std::function<void()> h) override { menuEnded.push_back(std::move(h)); }

    static void fire(const std::vector<std::function<void()>>& handlers)
    {
        for (auto& h : handlers) {
            h();
        }
    }
};

}  // namespace nolta::testing
