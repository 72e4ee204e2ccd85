/*
 * Reads the system clock in whole microseconds and returns it as an Instant; shared() hands out
 * one process-wide clock.
 */
#include "base/Clock.h"

#include <chrono>

namespace nolta {

Instant SystemClock::now() const
{
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return Instant::fromUnix(static_cast<double>(micros) / 1e6);
}

SystemClock& SystemClock::shared()
{
    static SystemClock clock;
    return clock;
}

}  // namespace nolta
