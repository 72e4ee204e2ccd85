/*
 * Shows one picture through several windows that cover only the parts of the frame its shape
 * needs. setFrame(), setShape() and shapeChanged() lead to place(), which cuts the shape into at
 * most one part per window and parks the windows left without one. Each window paints its own part
 * of the shared picture_. Parts are relative to the frame's top left and are moved by it to become
 * window geometry.
 */
#include "platform/linux/qt/QtBandPanel.h"

#include "platform/linux/qt/GlobalCoordinates.h"
#include "platform/linux/qt/PanelShapeRegion.h"
#include "platform/linux/x11/X11PanelStack.h"

#include <QBackingStore>
#include <QEvent>
#include <QPainter>
#include <QWindow>
#include <QtMath>

namespace nolta {

namespace {

// Off every screen: X11's screens all lie at non-negative coordinates. Far off, not just beside the first
// screen: XWayland shows the window's last picture, as large as before, until the 1-pixel window draws anew,
// and a band parked at (-1, -1) then showed at the first screen's corner.
const QRect parkingSpot(-16384, -16384, 1, 1);

}  // namespace

// One band's window. Its buffer exists only while the window is on the screen.
class BandWindow final : public QWindow {
public:
    // Holds a reference to the band's part, so a part changed by place() is used at the next paint
    // without telling the window.
    BandWindow(const QtBandPanel& owner, const QRect& part) : owner_(owner), part_(part)
    {
        setSurfaceType(QSurface::RasterSurface);
        QSurfaceFormat format;
        format.setAlphaBufferSize(8);
        setFormat(format);
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest) {
            paint();
            return true;
        }
        return QWindow::event(event);
    }

    void exposeEvent(QExposeEvent*) override
    {
        if (isExposed()) {
            paint();
        } else {
            store_.reset();
        }
    }

private:
    void paint()
    {
        // An update asked for earlier can arrive after the window left the screen; painting then
        // would make anew the buffer exposeEvent() has freed.
        if (!isExposed()) {
            return;
        }
        if (!store_) {
            store_ = std::make_unique<QBackingStore>(this);
        }
        const QRect all(QPoint(), size());
        if (store_->size() != all.size()) {
            store_->resize(all.size());
        }
        store_->beginPaint(all);
        {
            // The painter has to end before endPaint(), hence the block. Source mode writes the
            // transparency itself; drawn over, it would leave the old picture.
            QPainter painter(store_->paintDevice());
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(all, Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            owner_.picture_.paint(painter, part_);
        }
        store_->endPaint();
        store_->flush(all);
    }

    const QtBandPanel& owner_;
    const QRect& part_;
    std::unique_ptr<QBackingStore> store_;
};

QtBandPanel::QtBandPanel(int windowCount, QtPanel::Level level, std::shared_ptr<X11PanelStack> stack,
                         bool keepShown)
    : stack_(stack), keepShown_(keepShown), context_(std::make_unique<QObject>())
{
    // Sized before the windows are made and not again: they refer to the `part` in these elements,
    // which a growing vector would move.
    bands_.resize(windowCount);
    for (Band& band : bands_) {
        auto window = std::make_unique<BandWindow>(*this, band.part);
        band.window = window.get();
        band.panel = std::make_unique<QtPanel>(std::move(window), level, stack);
    }
    if (keepShown_) {
        for (Band& band : bands_) {
            park(band);
            band.panel->window().show();
        }
    }
}

QtBandPanel::~QtBandPanel()
{
    context_.reset();
}

void QtBandPanel::setPicture(const QImage& ninePatch, int border)
{
    picture_.setImage(ninePatch, border);
    repaint();
}

void QtBandPanel::setPictureLook(double opacity, double scale)
{
    if (picture_.setLook(opacity, scale)) {
        repaint();
    }
}

void QtBandPanel::repaint()
{
    for (Band& band : bands_) {
        if (!band.part.isEmpty()) {
            band.window->requestUpdate();
        }
    }
}

// One entry per window, in order, empty for an unused one. A part at (0, 40) in a frame at (100,
// 0) is given at (100, 40).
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
    frame_ = GlobalCoordinates::toQtPixels(frame);
    picture_.frame = frame_.size();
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

// With three windows and a shape of two rectangles the third window is parked; with five, it takes
// the union of the last three. While the panel is hidden the parts are only noted, and show()
// moves the windows.
void QtBandPanel::place()
{
    const std::vector<QRect> parts = panelShapeParts(shape_, frame_.size(), bands_.size());
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        Band& band = bands_[i];
        band.part = i < parts.size() ? parts[i] : QRect();
        if (band.part.isEmpty()) {
            park(band);
        } else if (shown_) {
            band.panel->window().setGeometry(band.part.translated(frame_.topLeft()));
        }
    }
    repaint();
}

void QtBandPanel::park(Band& band)
{
    if (keepShown_) {
        band.panel->window().setGeometry(parkingSpot);
    } else {
        band.panel->hide();
    }
}

void QtBandPanel::show()
{
    shown_ = true;
    for (Band& band : bands_) {
        if (!band.part.isEmpty()) {
            // Placed before it is shown, so it does not come up at its old place. A window kept
            // shown is visible already and only moves.
            band.panel->window().setGeometry(band.part.translated(frame_.topLeft()));
            band.panel->window().show();
        }
    }
    stack_->raise();
}

void QtBandPanel::hide()
{
    // Keeps a later place() from moving the windows back onto the screen.
    shown_ = false;
    for (Band& band : bands_) {
        park(band);
    }
}

// Parked windows get it too, since a later shape may bring them in.
void QtBandPanel::setInputTransparent(bool ignores)
{
    for (Band& band : bands_) {
        band.panel->setInputTransparent(ignores);
    }
}

}  // namespace nolta
