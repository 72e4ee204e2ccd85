#pragma once

#include "platform/Panel.h"
#include "platform/linux/wayland/WaylandLayerSurface.h"

#include <QObject>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>

class QMimeData;
class QQuickItem;
class QQuickWindow;

namespace nolta {

class OffscreenQuickWindow;
class WaylandDisplay;
class WaylandInput;

// The notch window as a layer-shell surface on Nolta's own Wayland connection. Qt Quick draws its views
// offscreen; each frame is copied into the surface's buffer. The surface takes the pointer where the
// window takes clicks and over the pointer area (the hover zone or the hit rect), and nowhere else, so
// clicks beside it reach the windows below.
class WaylandPanel final : public Panel {
public:
    // `dragArrives`: a file drag over the surface while it lets clicks through, at a global point (Qt's
    // coordinates); what lies below it on other display systems (the drag sensor) takes it.
    WaylandPanel(WaylandDisplay& display, WaylandInput& input, std::function<void(QPointF)> dragArrives);
    ~WaylandPanel() override;

    void setFrame(const Rect& frame, bool redisplay) override;
    void show() override;
    void hide() override;
    void setInputTransparent(bool ignores) override;
    void setShape(PanelShape shape) override;
    void shapeChanged() override;
    void setPointerArea(const Rect& area) override;
    void setLargestFrame(const Rect& frame) override;

    // The window the views are put in, as large as the panel.
    QQuickWindow& window() const;
    QObject& context() const { return *context_; }
    // The surface, for popups of it.
    WaylandLayerSurface& surface() { return surface_; }

private:
    void placeSurface();
    void applyInputRegion();
    QPointF toView(QPointF surfacePoint) const;
    void sendToView(QEvent& event);
    void leaveView();
    // The surface's pointer and drag events, handed on to the input and, where the view takes them, to it.
    void connectInput();
    void pointerAt(QPointF local);
    void pointerLeft();
    void pointerButton(Qt::MouseButton button, bool pressed);
    void pointerWheel(QPoint angleDelta);
    void dragAt(QPointF local, bool entering, const QStringList& types);
    void dragLeft();
    void dragDropped();
    void dropInView(QPointF at, const QByteArray& data);

    WaylandDisplay& display_;
    WaylandInput& input_;
    std::function<void(QPointF)> dragArrives_;
    WaylandLayerSurface surface_;
    std::unique_ptr<OffscreenQuickWindow> offscreen_;
    QRect frame_;        // Qt's global coordinates
    QRect pointerArea_;  // Qt's global coordinates
    QRect largestFrame_;  // Qt's global coordinates
    QRect surfaceFrame_;  // the frame and the pointer area, as wide as the largest frame
    bool inputTransparent_ = true;
    bool shown_ = false;
    bool frameDue_ = true;  // the scene has changed since the last frame shown
    QRect lastView_;        // where the view lay in the last picture shown, and that picture's pixels
    QRect lastPicture_;
    QPointF pointerLocal_;  // where the pointer last was on the surface
    bool pointerInView_ = false;
    bool dragInView_ = false;
    Qt::MouseButtons buttons_;
    QStringList dragTypes_;
    std::unique_ptr<QMimeData> dragMime_;  // what the view's drag events carry until the drop
    QPointF dragPosition_;                 // in the view
    std::unique_ptr<QObject> context_;
};

}  // namespace nolta
