/*
 * Renders a Qt Quick scene into an OpenGL framebuffer and copies the pixels into an image of the
 * caller's. Scene changes and animation ticks go through want(), which gathers them into one
 * queued call of frameWanted; the owner answers by calling render(). render() sets up the scene
 * graph on first use, rebuilds the framebuffer when size or pixel ratio change, draws, and leaves
 * the read-back to copyFrame(). The windows share one context, which must be current for the
 * drawing and for freeing the framebuffer.
 */
#include "platform/linux/wayland/OffscreenQuickWindow.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickGraphicsDevice>
#include <QQuickRenderControl>
#include <QQuickItem>
#include <QQuickRenderTarget>
#include <QQuickWindow>

#include <cstring>

namespace nolta {

namespace {

// One OpenGL context and surface for every offscreen window of the program.
struct SharedContext {
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOffscreenSurface> surface;

    // Built on the first call and kept from then on. A failure is kept too: later calls get null
    // without trying again.
    static SharedContext* get()
    {
        static SharedContext* shared = [] {
            auto* s = new SharedContext;
            QSurfaceFormat format;
            format.setAlphaBufferSize(8);
            format.setDepthBufferSize(0);
            format.setStencilBufferSize(0);
            s->context = std::make_unique<QOpenGLContext>();
            s->context->setFormat(format);
            if (!s->context->create()) {
                qWarning("Nolta: no OpenGL context for offscreen drawing");
                return static_cast<SharedContext*>(nullptr);
            }
            s->surface = std::make_unique<QOffscreenSurface>();
            // Uses the format the context really got, which may differ from the one asked for, so
            // that the two fit together when made current.
            s->surface->setFormat(s->context->format());
            s->surface->create();
            return s;
        }();
        return shared;
    }
};

}  // namespace

OffscreenQuickWindow::OffscreenQuickWindow()
    : control_(std::make_unique<QQuickRenderControl>()), window_(std::make_unique<QQuickWindow>(control_.get()))
{
    // Places without items stay see-through in the copied picture.
    window_->setColor(Qt::transparent);
    // A render request leaves the items as they are, so the scene graph needs no new sync; a
    // changed scene does.
    connect(control_.get(), &QQuickRenderControl::renderRequested, this, [this] { want(false); });
    connect(control_.get(), &QQuickRenderControl::sceneChanged, this, [this] { want(true); });
}

OffscreenQuickWindow::~OffscreenQuickWindow()
{
    // The framebuffer's OpenGL objects can be freed just while the context is current. Without
    // initialization there is no framebuffer, as render() creates it later.
    if (auto* shared = SharedContext::get(); shared && initialized_) {
        shared->context->makeCurrent(shared->surface.get());
        target_.reset();
    }
    window_.reset();
    control_.reset();
}

void OffscreenQuickWindow::setGeometry(const QRect& geometry)
{
    if (window_->geometry() == geometry) {
        return;
    }
    window_->setGeometry(geometry);
    // The content item is sized here along with the window, so that items anchored to it follow.
    window_->contentItem()->setSize(geometry.size());
    want(true);
}

void OffscreenQuickWindow::want(bool sync)
{
    // Wishes add up: a plain render request after a scene change must not drop the sync still
    // owed.
    syncWanted_ = syncWanted_ || sync;
    if (frameWantedPending_) {
        return;
    }
    frameWantedPending_ = true;
    // Once for all changes of this turn of the event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the callback, so that a change made while the frame is being drawn
            // queues another one.
            frameWantedPending_ = false;
            if (frameWanted) {
                frameWanted();
            }
        },
        Qt::QueuedConnection);
}

bool OffscreenQuickWindow::render(QImage& target, QPoint origin)
{
    // A failure is final for this window: later calls return false at once.
    auto* shared = failed_ ? nullptr : SharedContext::get();
    if (!shared || !shared->context->makeCurrent(shared->surface.get())) {
        failed_ = true;
        return false;
    }
    if (!initialized_) {
        // The device must be set before initialize(), or Qt Quick would create a context of its
        // own.
        window_->setGraphicsDevice(QQuickGraphicsDevice::fromOpenGLContext(shared->context.get()));
        if (!control_->initialize()) {
            qWarning("Nolta: Qt Quick cannot draw offscreen");
            failed_ = true;
            return false;
        }
        initialized_ = true;
    }
    // Drawn in the target's pixels: at its device pixel ratio times the window's logical size.
    const qreal ratio = target.devicePixelRatio();
    // A window of 200 by 50 at a ratio of 1.5 gives a framebuffer of 300 by 75 pixels.
    const QSize size = window_->size() * ratio;
    // Nothing to draw is no failure; a wanted sync stays noted for the next call.
    if (size.isEmpty()) {
        return true;
    }
    if (!target_ || target_->size() != size || ratio != ratio_) {
        target_ = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::NoAttachment);
        QQuickRenderTarget renderTarget = QQuickRenderTarget::fromOpenGLTexture(target_->texture(), size);
        renderTarget.setDevicePixelRatio(ratio);
        window_->setRenderTarget(renderTarget);
        ratio_ = ratio;
        syncWanted_ = true;
    }
    // The order matters: polishing settles the items' layout, sync() carries it into the scene
    // graph, and render() draws what the graph then holds.
    control_->polishItems();
    control_->beginFrame();
    if (syncWanted_) {
        control_->sync();
        syncWanted_ = false;
    }
    control_->render();
    control_->endFrame();
    copyFrame(target, origin);
    return true;
}

void OffscreenQuickWindow::copyFrame(QImage& target, QPoint origin)
{
    const QSize size = target_->size();
    const QRect into = QRect(origin, size).intersected(target.rect());
    if (into.isEmpty()) {
        return;
    }
    // OpenGL's rows run bottom up. Read as BGRA bytes, which on a little-endian machine are the picture's
    // premultiplied ARGB32 pixels, then laid into place row by row, upside down.
    const qsizetype rowBytes = qsizetype(size.width()) * 4;
    readBack_.resize(std::size_t(rowBytes * size.height()));
    auto* f = QOpenGLContext::currentContext()->functions();
    target_->bind();
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f->glReadPixels(0, 0, size.width(), size.height(), Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? GL_BGRA : GL_RGBA,
                    GL_UNSIGNED_BYTE, readBack_.data());
    target_->release();
    // Columns cut off at the target's left edge: with an origin at -10, copying starts at column
    // 10 of the frame.
    const int left = into.x() - origin.x();
    for (int y = into.top(); y <= into.bottom(); ++y) {
        // In a frame 100 rows high with its origin at 0, target row 0 comes from row 99 as read
        // and target row 99 from row 0.
        const int sourceRow = size.height() - 1 - (y - origin.y());
        std::memcpy(target.scanLine(y) + qsizetype(into.x()) * 4,
                    readBack_.data() + sourceRow * rowBytes + qsizetype(left) * 4, std::size_t(into.width()) * 4);
    }
}

}  // namespace nolta
