#pragma once

#include "platform/Panel.h"
#include "platform/linux/qt/PanelPlaces.h"

#include <memory>

namespace nolta {

class X11PanelStack;

// Creates the three windows: the notch window as a Qt Quick window for the views the composition root puts
// in, the edge light, and the drag sensor. The edge light shows in four windows, one for each band of its
// glow along the screen's edges, so the middle of the screen is no window of Nolta's at all.
class QtPanelFactory final : public PanelFactory {
public:
    // `onXWayland`: the compositor may stack Nolta's windows in the order they were first shown (wlroots
    // compositors) rather than as the X server stacks them, and may hand a window clicks over its whole
    // area whatever its input shape.
    QtPanelFactory(std::shared_ptr<X11PanelStack> stack, bool onXWayland);
    ~QtPanelFactory() override;

    std::unique_ptr<Panel> makeNotchPanel() override;
    std::unique_ptr<Panel> makeSensorPanel(std::function<void()> onEnter) override;
    std::unique_ptr<Panel> makeEdgeLightPanel() override;

    // Where the views of the notch panel made here go, an item as large as the panel; the edge light's
    // windows paint a picture instead.
    const PanelPlaces& places() const { return places_; }

    static constexpr int edgeLightWindows = 4;

    // How Qt Quick draws Nolta's windows, on any display system; before the first window is made.
    static void prepareQtQuick();

private:
    std::shared_ptr<X11PanelStack> stack_;
    bool onXWayland_;
    PanelPlaces places_;
};

}  // namespace nolta
