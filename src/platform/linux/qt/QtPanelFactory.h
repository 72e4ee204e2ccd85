#pragma once

#include "platform/Panel.h"

#include <memory>

class QQuickWindow;

namespace nolta {

class X11PanelStack;

// Creates the three windows: the notch window and the edge-light window as Qt Quick windows for the
// views the composition root puts in, and the drag sensor.
class QtPanelFactory final : public PanelFactory {
public:
    explicit QtPanelFactory(std::shared_ptr<X11PanelStack> stack);
    ~QtPanelFactory() override;

    std::unique_ptr<Panel> makeNotchPanel() override;
    std::unique_ptr<Panel> makeSensorPanel(std::function<void()> onEnter) override;
    std::unique_ptr<Panel> makeEdgeLightPanel() override;

    // The Qt Quick window of a notch or edge-light panel made here; none for any other panel.
    static QQuickWindow* quickWindow(Panel& panel);

private:
    std::shared_ptr<X11PanelStack> stack_;
};

}  // namespace nolta
