#pragma once

#include <compare>

namespace nolta {

// A wall-clock instant, kept as seconds since 2001-01-01 00:00:00 UTC (the absolute reference).
class Instant {
public:
    static constexpr double unixOffset = 978307200.0;  // seconds from 1970-01-01 to 2001-01-01

    constexpr Instant() = default;
    static constexpr Instant fromAbsolute(double seconds) { return Instant(seconds); }
    static constexpr Instant fromUnix(double seconds) { return Instant(seconds - unixOffset); }
    static constexpr Instant distantPast() { return Instant(-63114076800.0); }  // year 1

    constexpr double absoluteSeconds() const { return seconds_; }
    constexpr double unixSeconds() const { return seconds_ + unixOffset; }

    // Seconds from `earlier` to this instant.
    constexpr double operator-(Instant earlier) const { return seconds_ - earlier.seconds_; }
    constexpr Instant operator+(double seconds) const { return Instant(seconds_ + seconds); }
    constexpr Instant operator-(double seconds) const { return Instant(seconds_ - seconds); }
    friend constexpr auto operator<=>(const Instant&, const Instant&) = default;

private:
    explicit constexpr Instant(double seconds) : seconds_(seconds) {}
    double seconds_ = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
};

// The system's real-time clock.
class SystemClock final : public Clock {
public:
    Instant now() const override;
    static SystemClock& shared();
};

}  // namespace nolta
