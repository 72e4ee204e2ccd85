/*
 * Draws the four level bars into a child raster window for as long as the scene rests, and gives
 * them back to the scene afterwards. Signals from the scene lead to check(), which calls begin()
 * or end() when the resting state and painting_ disagree. In between, levelsChanged() turns the
 * source's levels into pixel heights, gathers the changed bars in pending_ and repaints once the
 * schedule allows it. One timer, due_, serves both a postponed repaint and the next idle change,
 * and it runs levelsChanged() again. BarsWindow owns the buffer and calls back into paint(), which
 * picture() uses too.
 */
#include "Audio/ClosedNotchPainter.h"

#include "Audio/LevelMeterSource.h"
#include "ui/RasterOverlay.h"

#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickWindow>

#include <cmath>

namespace nolta {

namespace {

Q_LOGGING_CATEGORY(closedNotch, "nolta.closednotch", QtWarningMsg)

// The antialiased edge of a capsule reaches half a pixel beyond it; one more keeps the window off it.
constexpr double fringe = 1;

}  // namespace

// The bars' window: a raster surface inside the notch window, taking no input, painted only where a bar
// changed. Its buffer exists only while it is on the screen.
class BarsWindow final : public QWindow {
public:
    BarsWindow(ClosedNotchPainter& owner, QWindow& notchWindow) : QWindow(&notchWindow), owner_(owner)
    {
        makeRasterOverlay(*this);
    }

    // Paints `bars` (one bit each) where they are, and the whole window on its first paint.
    void paint(unsigned bars)
    {
        // Bars dropped here are not lost: exposeEvent() paints the whole window once it shows.
        if (!isExposed()) {
            return;
        }
        if (!store_) {
            store_ = std::make_unique<QBackingStore>(this);
        }
        const QRect all(QPoint(), size());
        QRegion dirty;
        // A resized buffer holds no usable pixels, so all four bars are drawn whatever the caller
        // asked for.
        if (store_->size() != all.size()) {
            store_->resize(all.size());
            dirty = all;
            bars = 0b1111;
        } else {
            for (std::size_t i = 0; i < owner_.barFrames_.size(); ++i) {
                if (bars & (1u << i)) {
                    const QRectF& bar = owner_.barFrames_[i];
                    // The strip has the window's full height, because a bar that shrinks must also
                    // be erased above and below its new ends. A bar at x = 1 with width 3 dirties
                    // columns 0 to 4.
                    dirty += QRectF(bar.x() - fringe, 0, bar.width() + 2 * fringe, all.height()).toAlignedRect() & all;
                }
            }
        }
        if (dirty.isEmpty()) {
            return;
        }
        store_->beginPaint(dirty);
        {
            QPainter painter(store_->paintDevice());
            // paint() blackens the whole frame first; without this clip the bars not named in
            // `bars` would be wiped out.
            painter.setClipRegion(dirty);
            owner_.paint(painter, bars);
        }
        store_->endPaint();
        store_->flush(dirty);
        ++owner_.repaints_;
        qCDebug(closedNotch) << "repaint" << dirty.boundingRect();
    }

protected:
    void exposeEvent(QExposeEvent*) override
    {
        if (isExposed()) {
            store_.reset();  // painted whole
            paint(0b1111);
        } else {
            store_.reset();
        }
    }

private:
    ClosedNotchPainter& owner_;
    std::unique_ptr<QBackingStore> store_;
};

ClosedNotchPainter::ClosedNotchPainter(QQuickItem& rootView, LevelMeterSource& source)
    : QObject(&rootView), root_(rootView), source_(source), schedule_(LevelMeter::maximumFrameRate)
{
    due_.setSingleShot(true);
    // Qt's default coarse timer may be off by some 5 percent, which would show in waits of a few
    // milliseconds.
    due_.setTimerType(Qt::PreciseTimer);
    connect(&due_, &QTimer::timeout, this, [this] { levelsChanged(); });
    place_ = itemNamed(&root_, QStringLiteral("liveActivityPlace"));
    for (const char* property : {"showsLiveActivity", "shapeMoving"}) {
        // These properties are reached by name, and connectNotifySignal() takes its receiver as a
        // SLOT() string, so check() has to remain a declared slot.
        QQmlProperty(&root_, QLatin1String(property)).connectNotifySignal(this, SLOT(check()));
    }
    if (place_) {
        connect(place_, &QQuickItem::opacityChanged, this, &ClosedNotchPainter::check);
        connect(place_, &QQuickItem::visibleChanged, this, &ClosedNotchPainter::check);
        // The live activity is made when it first shows.
        connect(place_, &QQuickItem::childrenChanged, this, &ClosedNotchPainter::check);
    }
    // The window is looked up just once, so the view must already be in it for its visibility
    // changes to reach check().
    if (QQuickWindow* window = root_.window()) {
        connect(window, &QWindow::visibleChanged, this, &ClosedNotchPainter::check);
    }
    connect(&source_, &LevelMeterSource::levelsChanged, this, [this] { levelsChanged(); });
    connect(&source_, &LevelMeterSource::playingChanged, this, [this] { levelsChanged(); });
    // The live activity may be resting already, in which case no signal would come to start the
    // painting.
    check();
}

ClosedNotchPainter::~ClosedNotchPainter()
{
    delete window_;  // unless the notch window took it along already
}

bool ClosedNotchPainter::canPaint(const QQuickWindow& window)
{
    // A window drawn offscreen and copied elsewhere (a layer-shell surface) has no window to paint into.
    return QGuiApplication::platformName() == QLatin1String("xcb")
           && !QQuickRenderControl::renderWindowFor(const_cast<QQuickWindow*>(&window));
}

void ClosedNotchPainter::check()
{
    // The search is repeated until the first bar turns up. As bars_ holds QPointers, destroying
    // the items empties them, and a later check() finds their successors.
    if (!bars_[0] && place_) {
        if (QQuickItem* meter = itemNamed(place_, QStringLiteral("levelMeter"))) {
            for (std::size_t i = 0; i < bars_.size(); ++i) {
                bars_[i] = itemNamed(meter, QStringLiteral("levelBar%1").arg(i));
            }
            if (bars_[0]) {
                QQmlProperty(bars_[0], QStringLiteral("color")).connectNotifySignal(this, SLOT(colorChanged()));
            }
        }
    }
    QQuickWindow* window = root_.window();
    // All four bars are required because begin() dereferences each without a test. Opacity below 1
    // means a fade is still under way.
    const bool rests = window && window->isVisible() && place_ && place_->isVisible() && place_->opacity() >= 1
                       && root_.property("showsLiveActivity").toBool() && !root_.property("shapeMoving").toBool()
                       && bars_[0] && bars_[1] && bars_[2] && bars_[3];
    if (rests && !painting_) {
        begin();
    } else if (!rests && painting_) {
        end();
    }
}

void ClosedNotchPainter::begin()
{
    QQuickWindow& window = *root_.window();
    QRectF frame;
    std::array<QRectF, 4> bars;
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        QQuickItem& bar = *bars_[i];
        // Mapped through the parent, so that a scale set on the bar itself stays out of the frame;
        // paint() applies the vertical scale on its own.
        bars[i] = bar.parentItem()->mapRectToScene(QRectF(bar.x(), bar.y(), bar.width(), bar.height()));
        frame |= bars[i];
    }
    // A frame from x = 10.5 to 30.5 grows to 9.5 to 31.5 and is then aligned outwards to 9 to 32;
    // a bar at 10.5 thus lies at 1.5 in the small window.
    const QRect aligned = frame.adjusted(-fringe, -fringe, fringe, fringe).toAlignedRect();
    frame_ = aligned;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        barFrames_[i] = bars[i].translated(-frame_.topLeft());
    }
    // A bar 16 units high on a display with ratio 2 gives 32 device pixels at full scale.
    barPixels_ = bars[0].height() * window.devicePixelRatio();
    if (!window_) {
        window_ = new BarsWindow(*this, window);
    }
    window_->setGeometry(aligned);
    painting_ = true;
    // Comes before the levels are read: the refresh it sets off takes in the newest snapshot while
    // music plays and the meter is shown.
    source_.setPainted(true, barPixels_);
    const Instant now = source_.clock().now();
    levels_ = source_.levels(now);
    heights_ = LevelMeter::barPixelHeights(levels_, barPixels_);
    // Counted as a repaint although the pixels follow with the expose event, so the next one keeps
    // its distance of one interval.
    schedule_.painted(now);
    window_->show();  // painted whole when it is exposed
    scheduleIdle(now);
}

void ClosedNotchPainter::end()
{
    painting_ = false;
    due_.stop();
    // Waiting bars can be forgotten, since the next begin() shows a window that is painted whole.
    pending_ = 0;
    // The scene's bars take the levels painted last; until its next frame the window keeps these pixels.
    source_.setPainted(false);
    if (window_) {
        window_->hide();
    }
}

void ClosedNotchPainter::colorChanged()
{
    if (painting_) {
        // A new colour leaves the heights alone, so changedBars() would report nothing; the bits
        // are set by hand.
        pending_ |= 0b1111;
        levelsChanged();
    }
}

void ClosedNotchPainter::levelsChanged()
{
    if (!painting_) {
        return;
    }
    const Instant now = source_.clock().now();
    const auto levels = source_.levels(now);
    // Compared with the heights painted last, not those seen last, so small steps add up until a
    // pixel changes. From 10, 10, 10, 10 to 12, 10, 10, 9 sets bits 0 and 3. Bits from postponed
    // calls are kept.
    pending_ |= LevelMeter::changedBars(heights_, LevelMeter::barPixelHeights(levels, barPixels_));
    if (pending_) {
        const Instant due = schedule_.dueAt(now);
        if (due > now) {
            if (!due_.isActive()) {
                // Rounded up so the timer does not aim before the due time: 10 ms after a repaint
                // at 60 per second, 6.67 ms remain and 7 are waited. The levels are read afresh
                // when it fires.
                due_.start(std::max(1, int(std::ceil((due.absoluteSeconds() - now.absoluteSeconds()) * 1000))));
            }
            return;
        }
        // levels_ and heights_ move on only together with a repaint; updating them for a postponed
        // one would hide the change from the next comparison.
        levels_ = levels;
        heights_ = LevelMeter::barPixelHeights(levels, barPixels_);
        schedule_.painted(now);
        const unsigned bars = pending_;
        pending_ = 0;
        repaint(bars);
    }
    scheduleIdle(now);
}

void ClosedNotchPainter::scheduleIdle(Instant now)
{
    if (!source_.showsIdle() || due_.isActive()) {
        return;
    }
    // While the source is painted from outside it sends no signal for the idle pattern's movement,
    // so this timer alone keeps that going. The wait is at most the default horizon of one second.
    const Instant next = LevelMeter::nextIdleChange(now, barPixels_, schedule_.interval());
    due_.start(std::max(1, int(std::ceil((next.absoluteSeconds() - now.absoluteSeconds()) * 1000))));
}

void ClosedNotchPainter::repaint(unsigned bars)
{
    // The pointer is null once the notch window has been destroyed together with its child.
    if (window_) {
        window_->paint(bars);
    }
}

QImage ClosedNotchPainter::picture() const
{
    const double ratio = root_.window() ? root_.window()->devicePixelRatio() : 1;
    // The image starts out uninitialised; paint() covers the frame with black before it draws the
    // bars. A 23 by 18 frame at ratio 2 gives 46 by 36 pixels.
    QImage image((frame_.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    paint(painter, 0b1111);
    return image;
}

void ClosedNotchPainter::paint(QPainter& painter, unsigned bars) const
{
    // What lies under the bars is the notch's opaque black inside.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Overwrites the old pixels instead of blending with them, so a bar that has shrunk leaves no
    // trace.
    painter.fillRect(QRectF(QPointF(), frame_.size()), Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        if (!(bars & (1u << i)) || !bars_[i]) {
            continue;
        }
        const QQuickItem& bar = *bars_[i];
        const QRectF& frame = barFrames_[i];
        // As the scene draws it: the capsule scaled vertically about its centre.
        painter.save();
        painter.translate(frame.center());
        // At level 0.5 the scale is 0.5 × 0.82 + 0.18 = 0.59, so a bar 16 high is drawn 9.44 high
        // about its centre. The corner radius is squeezed along with it.
        painter.scale(1, LevelMeter::barScale(levels_[i]));
        painter.setBrush(bar.property("color").value<QColor>());
        const double radius = bar.property("radius").toDouble();
        painter.drawRoundedRect(QRectF(-frame.width() / 2, -frame.height() / 2, frame.width(), frame.height()), radius,
                                radius);
        painter.restore();
    }
}

}  // namespace nolta
