#pragma once

#include "platform/Screens.h"

#include <functional>
#include <memory>

namespace nolta {

// The compositor's outputs as it names and places them, read on a connection of Nolta's own: XWayland names
// its screens XWAYLAND0, XWAYLAND1, …, so the names the user knows come from the compositor itself. The
// outputs' logical rectangles lie in the compositor's global space, which XWayland's screen shares, so they
// place X windows and layer surfaces alike. Everything runs on the main thread.
class WaylandOutputs final : public Screens {
public:
    // Connects to WAYLAND_DISPLAY and reads the outputs (two round trips, once). None without a compositor.
    // `changed` runs for each output that comes, goes or changes its place, mode or scale. `qtScreens`
    // answers once the connection is lost.
    static std::unique_ptr<WaylandOutputs> connect(const Screens& qtScreens, std::function<void()> changed);
    ~WaylandOutputs() override;
    WaylandOutputs(const WaylandOutputs&) = delete;
    WaylandOutputs& operator=(const WaylandOutputs&) = delete;

    // The named outputs in the order the compositor announced them.
    std::vector<ScreenInfo> screens() const override;
    // The one where Qt's primary screen lies (XWayland's first), else the first.
    std::optional<ScreenInfo> mainScreen() const override;

    struct State;

private:
    explicit WaylandOutputs(const Screens& qtScreens);
    void dispatch();

    const Screens& qtScreens_;
    std::unique_ptr<State> state_;
};

}  // namespace nolta
