#include "platform/linux/qt/QtPanel.h"

#include "platform/linux/qt/GlobalCoordinates.h"
#include "platform/linux/qt/PanelShapeRegion.h"

#include <xcb/shape.h>

#include <malloc.h>

#include <QGuiApplication>
#include <QWindow>
#include <QtMath>

#include <cstdint>
#include <vector>

namespace nolta {

namespace {

constexpr int keptStep = 16;

// Null without an application or on a platform other than X11; the shape requests are then
// skipped.
xcb_connection_t* qtConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

}  // namespace

Qt::WindowFlags QtPanel::flags()
{
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
           | Qt::BypassWindowManagerHint;
}

QtPanel::QtPanel(std::unique_ptr<QWindow> window, Level level, std::shared_ptr<X11PanelStack> stack,
                 bool keepsToDrawn)
    : window_(std::move(window)), level_(level), stack_(std::move(stack)), keepsToDrawn_(keepsToDrawn),
      context_(std::make_unique<QObject>())
{
    window_->setFlags(flags());
    window_->create();  // the native window exists from now on, so its shapes can be set before it shows
    // Resized, the window keeps the middle of its top edge from the old picture until Qt draws the new one:
    // the windows hang from the top centre, so the closed notch stays where it was while the sheet shrinks.
    if (xcb_connection_t* c = qtConnection()) {
        const std::uint32_t gravity = XCB_GRAVITY_NORTH;
        xcb_change_window_attributes(c, xcb_window_t(window_->winId()), XCB_CW_BIT_GRAVITY, &gravity);
    }
    stack_->add(window_.get(), level_);
    compositorListener_ = stack_->addCompositorListener([this](bool) { shapeChanged(); });
    // These come with the resize event, when the views take the new size; geometry() is the size asked for.
    viewSize_ = window_->size();
    QObject::connect(window_.get(), &QWindow::widthChanged, context_.get(), [this](int width) {
        viewSize_.setWidth(width);
        shapeChanged();
    });
    QObject::connect(window_.get(), &QWindow::heightChanged, context_.get(), [this](int height) {
        viewSize_.setHeight(height);
        shapeChanged();
    });
}

QtPanel::~QtPanel()
{
    // The context goes first: its connections and any queued applyShape end with it, so neither
    // reaches a panel half torn down. The stack then lets go of the window while it still exists,
    // as `window_` is freed only after this body.
    context_.reset();
    stack_->removeCompositorListener(compositorListener_);
    stack_->remove(window_.get());
}

void QtPanel::setFrame(const Rect& frame, bool redisplay)
{
    const QRect geometry = GlobalCoordinates::toQtPixels(frame);
    frame_ = geometry;
    if (window_->geometry() != geometry) {
        window_->setGeometry(geometry);
    }
    if (redisplay) {
        window_->requestUpdate();
    }
}

void QtPanel::show()
{
    if (!window_->isVisible()) {
        window_->show();
    }
    stack_->raise();
}

void QtPanel::hide()
{
    window_->hide();
    // A hidden window without persistent graphics has just freed its surfaces: hand the pages back.
    malloc_trim(0);
}

void QtPanel::setInputTransparent(bool ignores)
{
    inputTransparent_ = ignores;
    stack_->setTakesInput(window_.get(), !ignores);
    applyInputShape();
    if (!ignores && keepsToDrawn_ && !frame_.isEmpty() && window_->geometry() != frame_) {
        window_->setGeometry(frame_);
    }
    keepToDrawn();
}

void QtPanel::applyInputShape()
{
    xcb_connection_t* c = qtConnection();
    if (!c || !window_->handle()) {
        return;
    }
    const auto id = xcb_window_t(window_->winId());
    if (inputTransparent_) {
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0, 0,
                             nullptr);
    } else {
        // No input mask at all: the whole window, whatever size it takes later.
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_NONE);
    }
    xcb_flush(c);
}

void QtPanel::setShape(PanelShape shape)
{
    shape_ = std::move(shape);
    applyShape();
}

void QtPanel::shapeChanged()
{
    const bool keeping = keepsToDrawn_ && inputTransparent_;
    if (shapeUpdatePending_ || !shape_ || (stack_->hasCompositor() && !shaped_ && !keeping)) {
        return;
    }
    shapeUpdatePending_ = true;
    QMetaObject::invokeMethod(
        context_.get(),
        [this] {
            shapeUpdatePending_ = false;
            applyShape();
            keepToDrawn();
        },
        Qt::QueuedConnection);
}

void QtPanel::keepToDrawn()
{
    if (!keepsToDrawn_ || !inputTransparent_ || !shape_ || frame_.isEmpty()) {
        return;
    }
    // The views lay out for the size they were last given, in a window placed about the frame's middle.
    const QRect drawn = panelShapeRegion(shape_({double(viewSize_.width()), double(viewSize_.height())}))
                            .boundingRect()
                            .translated(frame_.left() + (frame_.width() - viewSize_.width()) / 2, frame_.top());
    if (drawn.isEmpty()) {
        return;  // nothing drawn yet
    }
    // In steps, so that a spring's frames resize the window only now and then.
    const QRect kept = framePartHolding(frame_, drawn, keptStep);
    if (kept != window_->geometry()) {
        window_->setGeometry(kept);
    }
}

void QtPanel::applyShape()
{
    // Three outcomes: set the cut, remove the one in force, or do nothing when none is wanted and
    // none is set.
    const bool shape = shape_ && !stack_->hasCompositor();
    xcb_connection_t* c = qtConnection();
    if ((!shape && !shaped_) || !c || !window_->handle()) {
        return;
    }
    const auto id = xcb_window_t(window_->winId());
    if (shape) {
        const double ratio = window_->devicePixelRatio();
        std::vector<xcb_rectangle_t> rectangles;
        const QRegion drawn = panelShapeRegion(shape_({double(window_->width()), double(window_->height())}));
        for (const QRect& r : drawn) {
            // Rounds outward so that no drawn pixel is cut off at a fractional ratio. QRect's
            // right() is the last pixel inside, hence the + 1 and - 1: at ratio 1.5, x = 1 with
            // width 3 covers 1.5 to 6 and becomes native pixels 1 to 5.
            const QRect native(QPoint(qFloor(r.x() * ratio), qFloor(r.y() * ratio)),
                               QPoint(qCeil((r.right() + 1) * ratio) - 1, qCeil((r.bottom() + 1) * ratio) - 1));
            rectangles.push_back({qint16(native.x()), qint16(native.y()), quint16(native.width()),
                                  quint16(native.height())});
        }
        // No rectangles at all: nothing drawn, nothing shown.
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             uint32_t(rectangles.size()), rectangles.data());
    } else {
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, id, 0, 0, XCB_NONE);
    }
    shaped_ = shape;
    xcb_flush(c);  // Qt would send it only with its next batch of requests
}

}  // namespace nolta
