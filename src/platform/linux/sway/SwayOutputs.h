#pragma once

#include "platform/Screens.h"

#include <functional>
#include <memory>
#include <string>

namespace nolta {

// sway's outputs as its IPC socket ($SWAYSOCK) tells them: the only place that says which are enabled,
// since sway keeps a disabled output's wl_output (and XWayland its screen) where it was. Frames are the
// outputs' logical rectangles in the compositor's global space, which XWayland's screen shares. sway sends
// output events from 1.8 on; before, the list is asked for anew on each workspace event (an output that comes
// or goes moves workspaces) and whenever Qt's screens change. Runs on the main thread; only the
// first answer at connect() is waited for, a second at most.
class SwayOutputs final : public Screens {
public:
    // None without sway. `changed` runs when a new list of the outputs differs from the one before.
    // `qtScreens` answers once the socket is lost.
    static std::unique_ptr<SwayOutputs> connect(const std::string& socketPath, const Screens& qtScreens,
                                                std::function<void()> changed);
    ~SwayOutputs() override;
    SwayOutputs(const SwayOutputs&) = delete;
    SwayOutputs& operator=(const SwayOutputs&) = delete;

    // Asks for the list now, as when Qt saw the screens change (XWayland sees a new mode, place or scale).
    void refresh();

    // The active outputs in sway's order.
    std::vector<ScreenInfo> screens() const override;
    // The one where Qt's primary screen lies (XWayland's first), else the first.
    std::optional<ScreenInfo> mainScreen() const override;

    struct Output {
        std::string name;
        int x = 0, y = 0, width = 0, height = 0;  // logical pixels, y down
        friend bool operator==(const Output&, const Output&) = default;
    };
    // The active outputs of a get_outputs reply; none for anything unreadable.
    static std::vector<Output> parseOutputs(const std::string& json);

    struct State;

private:
    explicit SwayOutputs(const Screens& qtScreens);
    void readable();
    bool handle(unsigned type, const std::string& payload);

    const Screens& qtScreens_;
    std::unique_ptr<State> state_;
};

}  // namespace nolta
