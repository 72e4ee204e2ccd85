#include "platform/linux/qt/QtBandPanel.h"

#include "platform/linux/qt/GlobalCoordinates.h"
#include "platform/linux/qt/PanelShapeRegion.h"
#include "platform/linux/x11/X11PanelStack.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtMath>

namespace nolta {

namespace {

// Off every screen: X11's screens all lie at non-negative coordinates.
const QRect parkingSpot(-1, -1, 1, 1);

}  // namespace

QtBandPanel::QtBandPanel(int windowCount, QtPanel::Level level, std::shared_ptr<X11PanelStack> stack,
                         bool keepShown)
    : stack_(stack), keepShown_(keepShown)
{
    for (int i = 0; i < windowCount; ++i) {
        auto window = std::make_unique<QQuickWindow>();
        QSurfaceFormat format = window->format();
        format.setAlphaBufferSize(8);
        window->setFormat(format);
        window->setColor(Qt::transparent);
        // Two large blurs are worth their memory only while the panel shows.
        window->setPersistentGraphics(false);
        window->setPersistentSceneGraph(false);
        auto* canvas = new QQuickItem(window->contentItem());
        bands_.push_back({std::make_unique<QtPanel>(std::move(window), level, stack), canvas, {}});
    }
    if (keepShown_) {
        for (Band& band : bands_) {
            park(band);
            band.panel->window().show();
        }
    }
}

QtBandPanel::~QtBandPanel() = default;

std::vector<QQuickItem*> QtBandPanel::canvases() const
{
    std::vector<QQuickItem*> result;
    for (const Band& band : bands_) {
        result.push_back(band.canvas);
    }
    return result;
}

std::vector<QRect> QtBandPanel::windowFrames() const
{
    std::vector<QRect> result;
    for (const Band& band : bands_) {
        result.push_back(band.part.isEmpty() ? QRect() : band.part.translated(frame_.topLeft()));
    }
    return result;
}

void QtBandPanel::setFrame(const Rect& frame, bool redisplay)
{
    const QRectF qt = GlobalCoordinates::toQt(frame);
    frame_ = QRect(qRound(qt.x()), qRound(qt.y()), qRound(qt.width()), qRound(qt.height()));
    place();
    if (redisplay) {
        for (Band& band : bands_) {
            band.panel->window().requestUpdate();
        }
    }
}

void QtBandPanel::setShape(PanelShape shape)
{
    shape_ = std::move(shape);
    place();
}

void QtBandPanel::shapeChanged()
{
    place();
}

void QtBandPanel::place()
{
    // The shape's rectangles, one per window; what is left over goes into the last window.
    std::vector<QRect> parts;
    if (shape_) {
        const QRegion region = panelShapeRegion(shape_({double(frame_.width()), double(frame_.height())}));
        for (const QRect& rect : region) {
            if (parts.size() < bands_.size()) {
                parts.push_back(rect);
            } else {
                parts.back() = parts.back().united(rect);
            }
        }
    } else if (!frame_.isEmpty()) {
        parts.push_back(QRect(QPoint(), frame_.size()));
    }
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        Band& band = bands_[i];
        band.part = i < parts.size() ? parts[i] : QRect();
        band.canvas->setPosition(-band.part.topLeft());
        band.canvas->setSize(frame_.size());
        if (band.part.isEmpty()) {
            park(band);
        } else if (shown_) {
            band.panel->window().setGeometry(band.part.translated(frame_.topLeft()));
        }
    }
}

void QtBandPanel::park(Band& band)
{
    if (keepShown_) {
        band.panel->window().setGeometry(parkingSpot);
    } else {
        band.panel->orderOut();
    }
}

void QtBandPanel::orderFront()
{
    shown_ = true;
    for (Band& band : bands_) {
        if (!band.part.isEmpty()) {
            band.panel->window().setGeometry(band.part.translated(frame_.topLeft()));
            band.panel->window().show();
        }
    }
    stack_->raise();
}

void QtBandPanel::orderOut()
{
    shown_ = false;
    for (Band& band : bands_) {
        park(band);
    }
}

void QtBandPanel::setIgnoresMouseEvents(bool ignores)
{
    for (Band& band : bands_) {
        band.panel->setIgnoresMouseEvents(ignores);
    }
}

}  // namespace nolta
