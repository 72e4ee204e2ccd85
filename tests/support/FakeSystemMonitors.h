/*
 * One template poses as the volume, backlight or power monitor: `start` keeps the handlers, which
 * the test calls directly to send a report, and `stop` drops them.
 */
#pragma once

#include "platform/BacklightMonitor.h"
#include "platform/PowerMonitor.h"
#include "platform/VolumeMonitor.h"

namespace nolta::testing {

// Monitors whose reports the test sends; `started`/`stopped` count the calls.
template <class Port, class Handlers>
class FakeMonitor final : public Port {
public:
    Handlers handlers;
    int started = 0;
    int stopped = 0;

    void start(Handlers h) override
    {
        ++started;
        // A second start replaces the earlier handlers instead of adding to them.
        handlers = std::move(h);
    }
    void stop() override
    {
        ++stopped;
        handlers = {};
    }
};

using FakeVolumeMonitor = FakeMonitor<VolumeMonitor, VolumeMonitorHandlers>;
using FakeBacklightMonitor = FakeMonitor<BacklightMonitor, BacklightMonitorHandlers>;
using FakePowerMonitor = FakeMonitor<PowerMonitor, PowerMonitorHandlers>;

}  // namespace nolta::testing
