/*
 * Stands in for the pointer, the event monitors, drag data and haptics. A test sets the fields
 * that the queries return, triggers events with `deliver` or `beginDrag`, and reads back what was
 * installed, removed or played. Nothing here takes a lock, so the test and the code under test
 * must share a thread.
 */
#pragma once

#include "platform/DragData.h"
#include "platform/EventMonitors.h"
#include "platform/Haptics.h"
#include "platform/Pointer.h"

#include <map>

namespace nolta::testing {

class FakePointer final : public Pointer {
public:
    std::optional<Point> at;
    std::uint32_t buttons = 0;
    std::optional<Point> location() const override { return at; }
    std::uint32_t pressedButtons() const override { return buttons; }
};

class FakeEventMonitors final : public EventMonitors {
public:
    bool refuseGlobal = false;
    std::map<MonitorToken, Handler> installed;
    std::vector<MonitorToken> removed;

    std::optional<MonitorToken> addGlobalMonitor(Handler handler) override
    {
        if (refuseGlobal) {
            return std::nullopt;
        }
        return add(std::move(handler));
    }
    std::optional<MonitorToken> addLocalMonitor(Handler handler) override { return add(std::move(handler)); }
    void removeMonitor(MonitorToken token) override
    {
        // Erasing an unknown token does nothing, but `removed` still records it, so a double
        // removal shows up there.
        installed.erase(token);
        removed.push_back(token);
    }
    // Delivers one event to every installed monitor, as the platform would.
    void deliver(MouseEventKind kind)
    {
        // Loops over a copy because a handler may remove its own monitor, which would invalidate
        // an iterator into `installed`. A monitor removed during delivery still gets this event.
        auto copy = installed;
        for (auto& [token, handler] : copy) {
            handler(kind);
        }
    }

private:
    std::optional<MonitorToken> add(Handler handler)
    {
        // The first token is 1, and tokens are not reused after a removal.
        installed[++next_] = std::move(handler);
        return next_;
    }
    MonitorToken next_ = 0;
};

class FakeDragData final : public DragData {
public:
    long count = 0;
    std::vector<std::string> currentTypes;
    long generation() const override { return count; }
    std::vector<std::string> types() const override { return currentTypes; }
    // A new drag begins with these types.
    void beginDrag(std::vector<std::string> types)
    {
        ++count;
        currentTypes = std::move(types);
    }
};

class FakeHaptics final : public Haptics {
public:
    int ticks = 0;
    bool present = true;
    bool available() const override { return present; }
    void playAlignment() override { ++ticks; }
};

}  // namespace nolta::testing
