#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nolta {

// A player's windows on the X server (X11, XWayland), found by the _NET_WM_PID they carry: the player's
// own and those of the processes it started (a browser's or a player's helper). Each call opens its own
// connection to $DISPLAY and blocks on the server: never on the main thread.
namespace PlayerWindows {

// The processes started by `pid`, directly or further down, read from /proc.
std::vector<std::int32_t> descendants(std::int32_t pid);

// The WM_CLASS names (instance, then class) of the first window of `pid` or its descendants; none
// without a display or such a window.
std::vector<std::string> windowClass(std::int32_t pid);

// Raises and focuses the topmost window of `pid` or its descendants: through the window manager's
// _NET_ACTIVE_WINDOW (as a pager asks, with the server's current time), or, without a window manager,
// by stacking it on top and giving it the input focus. False when there is no display or no such window.
bool raise(std::int32_t pid);

}  // namespace PlayerWindows

}  // namespace nolta
