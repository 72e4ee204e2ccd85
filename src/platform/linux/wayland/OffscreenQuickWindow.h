#pragma once

#include <QImage>
#include <QObject>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

class QOpenGLFramebufferObject;
class QQuickRenderControl;
class QQuickWindow;

namespace nolta {

// A Qt Quick window drawn offscreen with OpenGL (one context for all such windows), its frames copied
// into pictures of the caller's: for a surface Qt does not manage.
class OffscreenQuickWindow final : public QObject {
public:
    OffscreenQuickWindow();
    ~OffscreenQuickWindow() override;

    QQuickWindow& window() const { return *window_; }
    void setGeometry(const QRect& geometry);

    // The scene has changed, or an animation wants its next frame: call render() when a picture can be taken.
    std::function<void()> frameWanted;
    // Draws the scene at `target`'s device pixel ratio and copies it into `target` at `origin` (in its
    // pixels; the rest of `target` untouched). False when nothing could be drawn (no OpenGL).
    bool render(QImage& target, QPoint origin);

private:
    void want(bool sync);
    void copyFrame(QImage& target, QPoint origin);

    std::unique_ptr<QQuickRenderControl> control_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QOpenGLFramebufferObject> target_;
    std::vector<uchar> readBack_;  // one frame as OpenGL reads it, kept for the next
    bool initialized_ = false;
    bool failed_ = false;
    bool syncWanted_ = true;
    qreal ratio_ = 1;
    bool frameWantedPending_ = false;
};

}  // namespace nolta
