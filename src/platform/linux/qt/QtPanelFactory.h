#pragma once

#include "platform/Panel.h"

#include <memory>

class QQmlEngine;

namespace nolta {

class Accessibility;
class LoginItems;
class X11PanelStack;

// Creates the three windows: the notch window (a Qt Quick window hosting the root view), the drag sensor
// and the edge-light window (a Qt Quick window hosting the edge light), all sharing one QML engine.
class QtPanelFactory final : public PanelFactory {
public:
    QtPanelFactory(std::shared_ptr<X11PanelStack> stack, LoginItems& loginItems, const Accessibility& accessibility);
    ~QtPanelFactory() override;

    std::unique_ptr<Panel> makeNotchPanel(const NotchRootViewInputs& inputs) override;
    std::unique_ptr<Panel> makeSensorPanel(std::function<void()> onEnter) override;
    std::unique_ptr<Panel> makeEdgeLightPanel(std::shared_ptr<NotchModel> model, Color color) override;

    QQmlEngine& engine() { return *engine_; }

    // How far in from the screen edges the ring light's glow reaches: the outer stroke and its blur.
    static constexpr int edgeGlowDepth = 104;

private:
    std::shared_ptr<X11PanelStack> stack_;
    LoginItems& loginItems_;
    const Accessibility& accessibility_;
    std::unique_ptr<QQmlEngine> engine_;
};

}  // namespace nolta
