/*
 * Joins an offscreen Qt Quick scene to a layer surface, in both directions. Outward, the scene's
 * wish for a frame and the surface's readiness meet in one draw closure, gated by shown_ and
 * frameDue_. Inward, pointer and drag events become Qt events for the view while the panel takes
 * input, and all but the wheel are also reported to WaylandInput. Points are in Qt's global, the
 * surface's or the view's coordinates; frame_ and surfaceFrame_ convert between them, and
 * placeSurface() keeps the latter in step with the three rectangles the setters store.
 */
#include "platform/linux/wayland/WaylandPanel.h"

#include "platform/linux/qt/GlobalCoordinates.h"
#include "platform/linux/qt/PanelShapeRegion.h"
#include "platform/linux/wayland/OffscreenQuickWindow.h"
#include "platform/linux/wayland/WaylandDisplay.h"
#include "platform/linux/wayland/WaylandInput.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace nolta {

namespace {

constexpr const char* fileURLType = "text/uri-list";

// The bits under which WaylandInput is told of buttons; a button other than these three is
// reported as 0.
std::uint32_t buttonBit(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1u;
    case Qt::RightButton: return 2u;
    case Qt::MiddleButton: return 4u;
    default: return 0u;
    }
}

}  // namespace

WaylandPanel::WaylandPanel(WaylandDisplay& display, WaylandInput& input, std::function<void(QPointF)> dragArrives)
    : display_(display),
      input_(input),
      dragArrives_(std::move(dragArrives)),
      surface_(display, WaylandLayerSurface::Layer::Overlay, "nolta-notch"),
      offscreen_(std::make_unique<OffscreenQuickWindow>()),
      context_(std::make_unique<QObject>())
{
    // A frame is drawn when the scene wants one and the surface can take it, whichever comes last; a
    // surface ready again with nothing new to show draws nothing.
    auto draw = [this] {
        // The scene may ask for frames while hidden, and the surface may be ready with nothing new
        // to show; both end here. On the null picture below frameDue_ stays set, so the next call
        // tries again.
        if (!shown_ || !frameDue_) {
            return;
        }
        QImage* picture = surface_.beginDraw();
        if (!picture) {
            return;  // readyToDraw comes back
        }
        // A size the compositor has not configured yet is drawn again once it has.
        const qreal ratio = picture->devicePixelRatio();
        // With a ratio of 2, a picture of 800x200 pixels is 400x100 logical. If surfaceFrame_ is
        // already 400x120, the frame stays due and is drawn once more at the new size.
        frameDue_ = picture->deviceIndependentSize().toSize() != surfaceFrame_.size();
        // Only what the view does not cover is cleared: the view's frame replaces every pixel it holds.
        const QRect logical = frame_.translated(-surfaceFrame_.topLeft());
        // The view's place in the picture's pixels: with frame_ starting at x 700, surfaceFrame_
        // at 600 and a ratio of 2, it starts at pixel 200.
        const QRect view(logical.topLeft() * ratio, logical.size() * ratio);
        for (const QRect& rest : QRegion(picture->rect()).subtracted(view)) {
            for (int y = rest.top(); y <= rest.bottom(); ++y) {
                // Four bytes a pixel, and all zero is fully transparent.
                std::memset(picture->scanLine(y) + qsizetype(rest.x()) * 4, 0, std::size_t(rest.width()) * 4);
            }
        }
        offscreen_->render(*picture, view.topLeft());
        // Around the view the picture stays clear while the view keeps its place: the compositor then takes
        // only the view's pixels, however wide the surface is.
        const QRect whole = picture->rect();
        // The region tells which pixels changed. When the view has moved or the picture has
        // another size, the old view's surroundings changed too, so the whole picture is named.
        surface_.endDraw(view == lastView_ && whole == lastPicture_ ? QRegion(view) : QRegion(whole));
        lastView_ = view;
        lastPicture_ = whole;
    };
    offscreen_->frameWanted = [this, draw] {
        frameDue_ = true;
        draw();
    };
    surface_.readyToDraw = draw;
    // Only marks the frame as due; the drawing is left to the next readyToDraw or frameWanted.
    surface_.pictureLost = [this] { frameDue_ = true; };
    surface_.drag.acceptedType = QString::fromLatin1(fileURLType);
    connectInput();
    // All rectangles are still empty, so this sets an empty input region. Without one, a Wayland
    // surface takes input over its whole area.
    applyInputRegion();
}

WaylandPanel::~WaylandPanel()
{
    // Clears the QPointer held by a drop still waiting for its data, so that its callback no
    // longer touches the panel.
    context_.reset();
}

QQuickWindow& WaylandPanel::window() const
{
    return offscreen_->window();
}

// The scene is resized before the surface is placed, so a frame drawn on account of the new place
// already has the new size.
void WaylandPanel::setFrame(const Rect& frame, bool redisplay)
{
    frame_ = GlobalCoordinates::toQtPixels(frame);
    offscreen_->setGeometry(frame_);
    placeSurface();
    if (redisplay) {
        window().update();
    }
}

void WaylandPanel::setPointerArea(const Rect& area)
{
    pointerArea_ = GlobalCoordinates::toQtPixels(area);
    placeSurface();
}

void WaylandPanel::setLargestFrame(const Rect& frame)
{
    largestFrame_ = GlobalCoordinates::toQtPixels(frame);
    placeSurface();
}

// Works out surfaceFrame_ from frame_, pointerArea_ and largestFrame_, and must run after a change
// to any of them.
void WaylandPanel::placeSurface()
{
    // Nothing above the frame's top: there the screen ends.
    QRect area = pointerArea_;
    if (area.top() < frame_.top()) {
        // Moves only the top edge. An area lying wholly above the frame becomes empty by this and
        // is then left out of the union.
        area.setTop(frame_.top());
    }
    QRect surfaceFrame = area.isEmpty() ? frame_ : frame_.united(area);
    // Only the height changes: KWin places pointer events that come just before or after a commit of a new
    // size by either size, and sends none anew to a resting pointer, so both places must give the same point.
    if (!surfaceFrame.isEmpty() && !largestFrame_.isEmpty()) {
        // Only left and right are widened: a frame from x 700 to 900 within a largest frame from
        // 600 to 1000 gives a surface from 600 to 1000, at the height the frame and pointer area
        // need.
        surfaceFrame.setLeft(std::min(surfaceFrame.left(), largestFrame_.left()));
        surfaceFrame.setRight(std::max(surfaceFrame.right(), largestFrame_.right()));
    }
    if (surfaceFrame != surfaceFrame_) {
        surfaceFrame_ = surfaceFrame;
        surface_.setFrame(surfaceFrame_);
        // The view may now lie elsewhere in the picture, so a new frame is needed even if the
        // scene itself is unchanged.
        window().update();
    }
    // Runs even when the surface stays as it is, since the frame or the pointer area may have
    // moved within it.
    applyInputRegion();
}

void WaylandPanel::show()
{
    shown_ = true;
    // Set before the surface is shown, so the first picture is drawn even if nothing in the scene
    // has changed.
    frameDue_ = true;
    surface_.show();
}

void WaylandPanel::hide()
{
    shown_ = false;
    surface_.hide();
}

void WaylandPanel::setInputTransparent(bool ignores)
{
    inputTransparent_ = ignores;
    applyInputRegion();
}

void WaylandPanel::setShape(PanelShape)
{
    // The compositor blends the transparent pixels; nothing to cut.
}

void WaylandPanel::shapeChanged() {}

// The pointer area takes input in either mode, the frame only while the panel is not transparent
// to input. The region is in surface coordinates, and the clip drops what placeSurface() cut off
// above the frame.
void WaylandPanel::applyInputRegion()
{
    const QPoint origin = surfaceFrame_.topLeft();
    QRegion region = QRegion(pointerArea_.translated(-origin));
    if (!inputTransparent_) {
        region += frame_.translated(-origin);
    }
    surface_.setInputRegion(region.intersected(QRect(QPoint(), surfaceFrame_.size())));
}

// With the surface at x 600 and the frame at 700, surface point 120 becomes view point 20.
QPointF WaylandPanel::toView(QPointF surfacePoint) const
{
    return surfacePoint + QPointF(surfaceFrame_.topLeft() - frame_.topLeft());
}

// Delivery is synchronous, so events may live on the caller's stack and their accepted flag can be
// read on return.
void WaylandPanel::sendToView(QEvent& event)
{
    QCoreApplication::sendEvent(&window(), &event);
}

void WaylandPanel::leaveView()
{
    if (pointerInView_) {
        pointerInView_ = false;
        QEvent leave(QEvent::Leave);
        sendToView(leave);
    }
}

void WaylandPanel::connectInput()
{
    auto& pointer = surface_.pointer;
    pointer.entered = [this](QPointF local) { pointerAt(local); };
    // One handler serves both, because pointerAt() itself sends the view an enter event when it
    // has not had one.
    pointer.moved = pointer.entered;
    pointer.left = [this] { pointerLeft(); };
    pointer.button = [this](Qt::MouseButton button, bool pressed) { pointerButton(button, pressed); };
    pointer.wheel = [this](QPoint angleDelta) { pointerWheel(angleDelta); };

    auto& drag = surface_.drag;
    drag.entered = [this](QPointF local, const QStringList& types) { dragAt(local, true, types); };
    drag.moved = [this](QPointF local) { dragAt(local, false, {}); };
    drag.left = [this] { dragLeft(); };
    drag.dropped = [this] { dragDropped(); };
}

void WaylandPanel::pointerAt(QPointF local)
{
    pointerLocal_ = local;
    input_.pointerMoved(QPointF(surfaceFrame_.topLeft()) + local, inputTransparent_);
    const QPointF view = toView(local);
    const QPointF global = view + QPointF(frame_.topLeft());
    if (inputTransparent_) {
        // If the panel became transparent with the pointer over it, the view learns that the
        // pointer left on this next movement.
        leaveView();
        return;
    }
    if (!pointerInView_) {
        pointerInView_ = true;
        QEnterEvent enter(view, view, global);
        sendToView(enter);
    }
    QMouseEvent move(QEvent::MouseMove, view, view, global, Qt::NoButton, buttons_,
                     QGuiApplication::keyboardModifiers());
    sendToView(move);
}

void WaylandPanel::pointerLeft()
{
    // A release elsewhere may not reach this surface, so no button is kept as held.
    buttons_ = Qt::NoButton;
    leaveView();
    input_.pointerLeft(inputTransparent_);
}

void WaylandPanel::pointerButton(Qt::MouseButton button, bool pressed)
{
    // Read before the input is told, so the same answer decides both calls even if the input's
    // handling switches the transparency.
    const bool clickThrough = inputTransparent_;
    // Updated before the event is built, as Qt expects: a press includes its own button and a
    // release does not. With left held, pressing right gives both, and releasing left then gives
    // right alone.
    buttons_ = pressed ? (buttons_ | button) : (buttons_ & ~button);
    input_.buttonChanged(buttonBit(button), pressed, clickThrough);
    if (clickThrough || !pointerInView_) {
        return;
    }
    const QPointF view = toView(pointerLocal_);
    const QPointF global = view + QPointF(frame_.topLeft());
    QMouseEvent event(pressed ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, view, view, global, button,
                      buttons_, QGuiApplication::keyboardModifiers());
    sendToView(event);
}

void WaylandPanel::pointerWheel(QPoint angleDelta)
{
    if (inputTransparent_ || !pointerInView_) {
        return;
    }
    const QPointF view = toView(pointerLocal_);
    const QPointF global = view + QPointF(frame_.topLeft());
    // Only the angle delta is known; the empty point says there is no pixel delta.
    QWheelEvent event(view, global, QPoint(), angleDelta, buttons_, QGuiApplication::keyboardModifiers(),
                      Qt::NoScrollPhase, false);
    sendToView(event);
}

// The drag's data arrives only with the drop; until then the view sees which types it brings.
void WaylandPanel::dragAt(QPointF local, bool entering, const QStringList& types)
{
    const QPointF global = QPointF(surfaceFrame_.topLeft()) + local;
    if (entering) {
        std::vector<std::string> list;
        for (const QString& type : types) {
            list.push_back(type.toStdString());
        }
        input_.dragEntered(global, std::move(list));
        // Kept for the whole drag, as moves bring no types. A view that starts taking input in the
        // middle of a drag thus still gets a full enter event on the next move.
        dragTypes_ = types;
    } else {
        input_.dragMoved(global);
    }
    const bool files = dragTypes_.contains(QString::fromLatin1(fileURLType));
    if (inputTransparent_) {
        if (files && dragArrives_) {
            dragArrives_(global);
        }
        return;
    }
    const QPointF view = toView(local);
    if (!dragInView_) {
        dragInView_ = true;
        dragMime_ = std::make_unique<QMimeData>();
        for (const QString& type : dragTypes_) {
            // Empty data under each type lets the view look at the formats. The object stays a
            // member because the drag events only point to it.
            dragMime_->setData(type, QByteArray());
        }
        QDragEnterEvent enter(view.toPoint(), Qt::CopyAction, dragMime_.get(), Qt::LeftButton,
                              QGuiApplication::keyboardModifiers());
        sendToView(enter);
    } else {
        QDragMoveEvent move(view.toPoint(), Qt::CopyAction, dragMime_.get(), Qt::LeftButton,
                            QGuiApplication::keyboardModifiers());
        sendToView(move);
    }
    // The drop brings no position of its own, so dragDropped() uses this one.
    dragPosition_ = view;
}

void WaylandPanel::dragLeft()
{
    input_.dragLeft();
    if (dragInView_) {
        dragInView_ = false;
        QDragLeaveEvent leave;
        sendToView(leave);
    }
}

// For the input the drag ends here in any case. A drop the view has not seen enter, or one without
// file URLs, is refused at once; otherwise the data is requested and dropInView() finishes the
// drop when it arrives.
void WaylandPanel::dragDropped()
{
    input_.dragLeft();
    if (!dragInView_ || !dragTypes_.contains(QString::fromLatin1(fileURLType))) {
        display_.finishDrop(false);
        return;
    }
    // Copied, since another drag could change dragPosition_ before the data is there.
    const QPointF at = dragPosition_;
    display_.receiveDragData(QString::fromLatin1(fileURLType),
                             [this, alive = QPointer<QObject>(context_.get()), at](QByteArray data) {
                                 if (alive) {
                                     dropInView(at, data);
                                 }
                             });
}

void WaylandPanel::dropInView(QPointF at, const QByteArray& data)
{
    QMimeData mime;
    mime.setData(QString::fromLatin1(fileURLType), data);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, QGuiApplication::keyboardModifiers());
    // Starts out refused, so only a view that accepts the drop itself makes it count.
    drop.setAccepted(false);
    sendToView(drop);
    // The view gets the event even with empty data, but such a drop is reported as failed whatever
    // the view answered.
    display_.finishDrop(drop.isAccepted() && !data.isEmpty());
    dragInView_ = false;
    dragMime_.reset();
}

}  // namespace nolta
