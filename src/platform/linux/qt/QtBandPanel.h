#pragma once

#include "platform/Panel.h"
#include "platform/linux/qt/QtPanel.h"

#include <memory>
#include <vector>

class QQuickItem;

namespace nolta {

// A panel drawn in several windows, one for each rectangle of its shape, so that nothing of it lies over
// the rest of its frame: a display system that ignores input shapes (XWayland) then still lets the clicks
// there through. Each window holds a canvas as large as the whole frame, moved so that the window shows
// its own part of it; the views go into every canvas.
// Where the compositor stacks windows in the order they were first shown, the windows are shown at once
// and never hidden: a window put away is parked off the screen, one pixel small, so it stays below the
// windows shown after it.
class QtBandPanel final : public Panel {
public:
    QtBandPanel(int windowCount, QtPanel::Level level, std::shared_ptr<X11PanelStack> stack, bool keepShown);
    ~QtBandPanel() override;

    void setFrame(const Rect& frame, bool redisplay) override;
    void orderFront() override;
    void orderOut() override;
    void setIgnoresMouseEvents(bool ignores) override;
    void setShape(PanelShape shape) override;
    void shapeChanged() override;

    std::vector<QQuickItem*> canvases() const;
    // The windows' frames on the screen (Qt's coordinates); an empty one for a window not in use.
    std::vector<QRect> windowFrames() const;

private:
    struct Band {
        std::unique_ptr<QtPanel> panel;
        QQuickItem* canvas = nullptr;
        QRect part;  // in the frame's coordinates; empty when unused
    };

    void place();
    void park(Band& band);

    std::vector<Band> bands_;
    std::shared_ptr<X11PanelStack> stack_;
    bool keepShown_;
    bool shown_ = false;
    QRect frame_;
    PanelShape shape_;
};

}  // namespace nolta
