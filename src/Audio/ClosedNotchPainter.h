#pragma once

#include "Audio/LevelMeter.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>

#include <array>

class QImage;
class QPainter;
class QQuickItem;
class QQuickWindow;

namespace nolta {

class BarsWindow;
class LevelMeterSource;

// While the closed notch's live activity rests (shown, faded in, the shape not moving), its four level bars
// are painted with Qt's raster painter in a small window over them inside the notch window, and the notch's
// Qt Quick scene is left alone: it keeps the shape, the cover and the labels it drew last and renders no
// frame for the bars. A bar is repainted only when its height in device pixels changes, at most 60 times a
// second. As soon as the live activity no longer rests, the scene's bars take over again with the levels
// painted last, and the small window goes; the window of a frame drawn with X's composite keeps the last
// painted pixels until the scene's next frame, so neither hand-over shows a step.
// The bars' places, sizes and colour are the scene's own items'; only their vertical scale comes from the
// meter's source, as the scene's bars take it.
class ClosedNotchPainter : public QObject {
    Q_OBJECT

public:
    ClosedNotchPainter(QQuickItem& rootView, LevelMeterSource& source);
    ~ClosedNotchPainter() override;

    // Whether the notch window shows in a window system where the painter can put a window over the scene.
    static bool canPaint(const QQuickWindow& window);

    bool painting() const { return painting_; }
    // What the bars' window shows, in the notch window's pixels, and where it lies in the notch window.
    QImage picture() const;
    QRectF frame() const { return frame_; }
    // Repaints that reached the screen.
    int repaints() const { return repaints_; }

private slots:
    void check();
    void colorChanged();

private:
    friend class BarsWindow;

    void begin();
    void end();
    void levelsChanged();
    void repaint(unsigned bars);
    void paint(QPainter& painter, unsigned bars) const;
    void scheduleIdle(Instant now);

    QQuickItem& root_;
    LevelMeterSource& source_;
    QPointer<QQuickItem> place_;
    std::array<QPointer<QQuickItem>, 4> bars_;
    QPointer<BarsWindow> window_;  // a child of the notch window
    bool painting_ = false;
    QRectF frame_;  // of the small window, in the notch window's coordinates
    std::array<QRectF, 4> barFrames_;  // unscaled, in the small window's coordinates
    double barPixels_ = 0;
    std::array<float, 4> levels_{};
    std::array<int, 4> heights_{};
    int repaints_ = 0;
    unsigned pending_ = 0;  // bars waiting for their repaint
    LevelMeter::RepaintSchedule schedule_;
    QTimer due_;
};

}  // namespace nolta
