#pragma once

#include "base/Geometry.h"
#include "base/Path.h"

#include <functional>
#include <memory>
#include <vector>

namespace nolta {

// Where a window draws, for a window of the given size: closed outlines in window coordinates (y grows
// downwards), filled even-odd.
using PanelShape = std::function<std::vector<ClosedPath>(Size window)>;

// One of Nolta's borderless, transparent, always-on-top windows that never take the focus. The views
// inside are put there by whoever made them.
class Panel {
public:
    virtual ~Panel() = default;
    // Global coordinates (y up). `redisplay` asks for an immediate redraw.
    virtual void setFrame(const Rect& frame, bool redisplay) = 0;
    // Shows the window above the others without activating Nolta.
    virtual void show() = 0;
    virtual void hide() = 0;
    // A window that ignores mouse events lets clicks through to what lies below.
    virtual void setInputTransparent(bool ignores) = 0;
    // Where no compositor blends the window's transparent pixels, the window is cut to its shape. The
    // shape is taken at once, again when the window's size changes, and after `shapeChanged()`.
    virtual void setShape(PanelShape shape) = 0;
    virtual void shapeChanged() = 0;
    // Where the display system reports the pointer to a program only while it is over one of that program's
    // windows (Wayland): the area, in global coordinates, over which this window watches the pointer for the
    // event monitors, also while it lets clicks through. A display system with a global pointer ignores it.
    virtual void setPointerArea(const Rect& area) { (void)area; }
    // Where the display system may place a pointer event by the window's place before a change of its frame
    // or after it (a Wayland compositor with a layer surface): the largest frame the window takes on its
    // screen, whose width and left edge the window keeps at every size, so that both places agree. Other
    // display systems ignore it.
    virtual void setLargestFrame(const Rect& frame) { (void)frame; }
};

// Creates the three windows, bare; each is created once and lives for the whole run.
class PanelFactory {
public:
    virtual ~PanelFactory() = default;
    // The notch window, click-through at creation.
    virtual std::unique_ptr<Panel> makeNotchPanel() = 0;
    // The invisible drag sensor over the closed notch; `onEnter` runs when a file drag enters it.
    virtual std::unique_ptr<Panel> makeSensorPanel(std::function<void()> onEnter) = 0;
    // The full-screen ring-light window, stacked directly below the notch window, always click-through.
    virtual std::unique_ptr<Panel> makeEdgeLightPanel() = 0;
};

}  // namespace nolta
