#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QStringList>

#include <functional>
#include <memory>

namespace nolta {

class WaylandDisplay;

// A surface of the layer shell on Nolta's own connection: placed at a rectangle of the compositor's global
// space (on the output holding its centre, anchored top left with margins), above ordinary windows, never
// taking the keyboard, excluded from nobody's area (exclusive zone -1). It draws pictures of its own into
// shared-memory buffers (two, reused), one per frame the compositor asks for.
class WaylandLayerSurface {
public:
    enum class Layer { Top, Overlay };
    // `name` is the layer-shell namespace ("nolta-notch", …).
    WaylandLayerSurface(WaylandDisplay& display, Layer layer, const char* name);
    // A popup of `parent` instead, such as a menu, at `frame` where it fits (the compositor moves it
    // otherwise), grabbing the pointer with the seat's last button press; `done` runs when the compositor
    // takes it away. setFrame() does not move it; frame() is where it was placed.
    WaylandLayerSurface(WaylandDisplay& display, WaylandLayerSurface& parent, const QRect& frame,
                        std::function<void()> done);
    ~WaylandLayerSurface();
    WaylandLayerSurface(const WaylandLayerSurface&) = delete;
    WaylandLayerSurface& operator=(const WaylandLayerSurface&) = delete;

    // Global logical pixels, y down. Once a picture is shown, the new frame goes with the next one drawn.
    void setFrame(const QRect& frame);
    QRect frame() const;
    // Where the surface takes pointer events and drags, in its own coordinates; elsewhere they reach what
    // lies below. Empty: nowhere.
    void setInputRegion(const QRegion& region);

    // Maps the surface with the next picture drawn; unmaps it at once. Each mapping is a new surface.
    void show();
    void hide();
    bool isShown() const;

    // A picture of the configured size to draw into, or null while none is free, the size is not configured
    // yet, or the compositor has not asked for the next frame (then `readyToDraw` runs when it does).
    // Its contents are the picture last drawn into this buffer, not necessarily the last one shown.
    QImage* beginDraw();
    // Shows the picture begun last; `damage` is what changed since the last frame shown.
    void endDraw(const QRegion& damage);
    std::function<void()> readyToDraw;
    // The surface was made anew on a new connection: the next picture must be whole.
    std::function<void()> pictureLost;

    // The pointer and drags over the input region, in the surface's coordinates.
    struct PointerEvents {
        std::function<void(QPointF)> entered;
        std::function<void(QPointF)> moved;
        std::function<void()> left;
        std::function<void(Qt::MouseButton, bool pressed)> button;
        std::function<void(QPoint angleDelta)> wheel;  // eighths of a degree, as Qt counts them
    };
    PointerEvents pointer;
    struct DragEvents {
        // The one type the surface takes; a drag that offers it is accepted (as a copy), others are refused.
        QString acceptedType;
        std::function<void(QPointF, const QStringList& mimeTypes)> entered;
        std::function<void(QPointF)> moved;
        std::function<void()> left;
        std::function<void()> dropped;  // then WaylandDisplay::receiveDragData and finishDrop
    };
    DragEvents drag;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace nolta
