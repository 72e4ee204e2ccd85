#pragma once

#include "platform/Panel.h"
#include "platform/linux/x11/X11PanelStack.h"

#include <QObject>
#include <QRegion>

#include <functional>
#include <memory>

class QWindow;

namespace nolta {

// One of Nolta's three windows: an override-redirect X11 window above all others that never takes the
// focus. Click-through is its X input shape, set directly so the window is never re-mapped and the
// region always follows the window's size. Without a compositor it is cut to its shape.
// Under XWayland the compositors (sway, KWin and mutter alike) hand an override-redirect window every click
// over its whole area, whatever its input shape: a window made with `keepsToDrawn` that lets clicks through
// but still draws there (a closing sheet) keeps to what it draws, growing back to its frame with a new frame
// or once it takes clicks.
class QtPanel final : public Panel {
public:
    using Level = X11PanelStack::Level;

    QtPanel(std::unique_ptr<QWindow> window, Level level, std::shared_ptr<X11PanelStack> stack,
            bool keepsToDrawn = false);
    ~QtPanel() override;
    QtPanel(const QtPanel&) = delete;
    QtPanel& operator=(const QtPanel&) = delete;

    void setFrame(const Rect& frame, bool redisplay) override;
    void show() override;
    void hide() override;
    void setInputTransparent(bool ignores) override;
    // Applies at once, so the window never shows unshaped.
    void setShape(PanelShape shape) override;
    // Re-applies the bounding shape, once for all changes of one turn of the event loop (an animation
    // frame moves several values).
    void shapeChanged() override;

    QWindow& window() const { return *window_; }
    // Connections made with this as their context end with the panel.
    QObject& context() const { return *context_; }
    bool inputTransparent() const { return inputTransparent_; }

    // The window flags every panel carries.
    static Qt::WindowFlags flags();

private:
    void applyInputShape();
    void applyShape();
    void keepToDrawn();

    std::unique_ptr<QWindow> window_;
    Level level_;
    std::shared_ptr<X11PanelStack> stack_;
    int compositorListener_ = 0;
    bool inputTransparent_ = false;
    PanelShape shape_;
    bool shaped_ = false;
    bool shapeUpdatePending_ = false;
    bool keepsToDrawn_;
    QRect frame_;  // as last set, in Qt's global coordinates
    QSize viewSize_;
    std::unique_ptr<QObject> context_;
};

}  // namespace nolta
