#pragma once

#include <optional>

namespace nolta::X11RefreshRate {

// The refresh rate in Hz of the X server's primary output (else of its first lit output), from RandR, as Qt
// reports it for its primary screen; none without a server, RandR or a mode. Opens a connection of its own
// and starts no thread, so it can run before Qt does.
std::optional<double> primaryOutput(const char* display);

}  // namespace nolta::X11RefreshRate
