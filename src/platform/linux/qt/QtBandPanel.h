#pragma once

#include "platform/linux/qt/PicturePanel.h"
#include "platform/linux/qt/QtPanel.h"
#include "platform/linux/qt/StretchedNinePatch.h"

#include <QObject>

#include <memory>
#include <vector>

namespace nolta {

class BandWindow;

// A panel drawn in several windows, one for each rectangle of its shape, so that nothing of it lies over
// the rest of its frame: a display system that ignores input shapes (XWayland) then still lets the clicks
// there through. The windows paint one picture as large as the whole frame, each its own part of it, with
// the painter of the window system's buffers rather than OpenGL: windows this large that show one still
// image would otherwise each hold a render thread, a GL context and its buffers.
// Where the compositor stacks windows in the order they were first shown, the windows are shown at once
// and never hidden: a window put away is parked off the screen, one pixel small, so it stays below the
// windows shown after it.
class QtBandPanel final : public PicturePanel {
public:
    QtBandPanel(int windowCount, QtPanel::Level level, std::shared_ptr<X11PanelStack> stack, bool keepShown);
    ~QtBandPanel() override;

    void setFrame(const Rect& frame, bool redisplay) override;
    void show() override;
    void hide() override;
    void setInputTransparent(bool ignores) override;
    void setShape(PanelShape shape) override;
    void shapeChanged() override;

    void setPicture(const QImage& ninePatch, int border) override;
    void setPictureLook(double opacity, double scale) override;
    QObject& context() const override { return *context_; }
    // The windows' frames on the screen (Qt's coordinates); an empty one for a window not in use.
    std::vector<QRect> windowFrames() const;

private:
    struct Band {
        std::unique_ptr<QtPanel> panel;
        BandWindow* window = nullptr;  // the panel's
        QRect part;  // in the frame's coordinates; empty when unused
    };

    void place();
    void park(Band& band);
    void repaint();
    friend class BandWindow;

    std::vector<Band> bands_;
    std::shared_ptr<X11PanelStack> stack_;
    bool keepShown_;
    bool shown_ = false;
    QRect frame_;
    PanelShape shape_;
    StretchedNinePatch picture_;
    std::unique_ptr<QObject> context_;
};

}  // namespace nolta
