#pragma once

#include "base/Color.h"
#include "base/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nolta {

class Accessibility;
class LoginItems;
class NotchModel;
class NowPlaying;

// One of Nolta's borderless, transparent, always-on-top windows that never take the focus.
class Panel {
public:
    virtual ~Panel() = default;
    // Global coordinates (y up). `redisplay` asks for an immediate redraw.
    virtual void setFrame(const Rect& frame, bool redisplay) = 0;
    // Shows the window above the others without activating Nolta.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    // A window that ignores mouse events lets clicks through to what lies below.
    virtual void setIgnoresMouseEvents(bool ignores) = 0;
};

// What the notch panel's root view shows.
struct NotchRootViewInputs {
    std::shared_ptr<NotchModel> model;
    std::shared_ptr<NowPlaying> nowPlaying;
    LoginItems* loginItems = nullptr;            // the settings menu's launch-at-login toggle
    const Accessibility* accessibility = nullptr;  // reduce motion
    // Takes the file URLs of an accepted drop on the notch, in their order: the shelf's add.
    std::function<void(const std::vector<std::string>& fileURLs)> addToShelf = nullptr;
};

// Creates the three windows; each is created once and lives for the whole run.
class PanelFactory {
public:
    virtual ~PanelFactory() = default;
    // The notch window, click-through at creation, hosting the root view.
    virtual std::unique_ptr<Panel> makeNotchPanel(const NotchRootViewInputs& inputs) = 0;
    // The invisible drag sensor over the closed notch; `onEnter` runs when a file drag enters it.
    virtual std::unique_ptr<Panel> makeSensorPanel(std::function<void()> onEnter) = 0;
    // The full-screen ring-light window, stacked directly below the notch window, always click-through.
    virtual std::unique_ptr<Panel> makeEdgeLightPanel(std::shared_ptr<NotchModel> model, Color color) = 0;
};

}  // namespace nolta
