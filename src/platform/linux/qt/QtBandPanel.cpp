#include "platform/linux/qt/QtBandPanel.h"

#include "platform/linux/qt/GlobalCoordinates.h"
#include "platform/linux/qt/PanelShapeRegion.h"
#include "platform/linux/x11/X11PanelStack.h"

#include <QBackingStore>
#include <QEvent>
#include <QPainter>
#include <QWindow>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace nolta {

namespace {

// Off every screen: X11's screens all lie at non-negative coordinates.
const QRect parkingSpot(-1, -1, 1, 1);

}  // namespace

// One band's window. Its buffer exists only while the window is on the screen.
class BandWindow final : public QWindow {
public:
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
            QPainter painter(store_->paintDevice());
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(all, Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            owner_.paint(painter, part_);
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
    picture_ = ninePatch.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    border_ = border;
    repaint();
}

void QtBandPanel::setPictureLook(double opacity, double scale)
{
    if (opacity == opacity_ && scale == scale_) {
        return;
    }
    opacity_ = opacity;
    scale_ = scale;
    repaint();
}

void QtBandPanel::repaint()
{
    for (Band& band : bands_) {
        if (!band.part.isEmpty()) {
            band.window->requestUpdate();
        }
    }
}

void QtBandPanel::paint(QPainter& painter, const QRect& part) const
{
    const int b = border_;
    if (opacity_ <= 0 || picture_.isNull() || picture_.width() <= 2 * b || picture_.height() <= 2 * b) {
        return;
    }
    // The stretched pieces are one colour along their length: beyond a few pixels from where the border
    // lands, a column of the top and bottom pieces, or a row of the side pieces, is the same all along. Only
    // the corners are drawn scaled pixel by pixel; the rest is one column or row drawn so and copied along.
    const auto landed = [this](double at, int length) { return length / 2.0 + (at - length / 2.0) * scale_; };
    const int w = frame_.width();
    const int h = frame_.height();
    const int columnsFrom = std::max(part.left(), int(std::ceil(landed(b, w))) + 2);
    const int columnsTo = std::min(part.right() + 1, int(std::floor(landed(w - b, w))) - 2);
    const int rowsFrom = std::max(part.top(), int(std::ceil(landed(b, h))) + 2);
    const int rowsTo = std::min(part.bottom() + 1, int(std::floor(landed(h - b, h))) - 2);
    const QRect alongX(columnsFrom, part.top(), columnsTo - columnsFrom, part.height());  // one colour a row
    const QRect alongY(part.left(), rowsFrom, part.width(), rowsTo - rowsFrom);  // one colour a column

    // Copied straight into the window's buffer where it is a plain image; painted stretched elsewhere.
    auto* buffer = painter.device()->devType() == QInternal::Image ? static_cast<QImage*>(painter.device()) : nullptr;
    if (buffer && (buffer->format() != QImage::Format_ARGB32_Premultiplied || buffer->devicePixelRatio() != 1
                   || buffer->size() != part.size())) {
        buffer = nullptr;
    }
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (!alongX.isEmpty()) {
        QImage column(1, alongX.height(), QImage::Format_ARGB32_Premultiplied);
        column.fill(Qt::transparent);
        QPainter columnPainter(&column);
        drawPicture(columnPainter, alongX.topLeft(), QRect(alongX.topLeft(), QSize(1, alongX.height())));
        columnPainter.end();
        const QRect target = alongX.translated(-part.topLeft());
        if (buffer) {
            for (int y = 0; y < target.height(); ++y) {
                const QRgb colour = *reinterpret_cast<const QRgb*>(column.constScanLine(y));
                auto* line = reinterpret_cast<QRgb*>(buffer->scanLine(target.top() + y)) + target.left();
                std::fill(line, line + target.width(), colour);
            }
        } else {
            painter.drawImage(target, column);
        }
    }
    std::vector<QRect> corners;
    const QRect sides[] = {QRect(part.topLeft(), QPoint(columnsFrom - 1, part.bottom())) & part,
                           QRect(QPoint(std::max(columnsTo, columnsFrom), part.top()), part.bottomRight()) & part};
    QImage row;
    for (const QRect& side : sides) {
        const QRect middle = side & alongY;
        if (!middle.isEmpty()) {
            if (row.isNull()) {
                row = QImage(part.width(), 1, QImage::Format_ARGB32_Premultiplied);
                row.fill(Qt::transparent);
                QPainter rowPainter(&row);
                drawPicture(rowPainter, alongY.topLeft(), QRect(alongY.topLeft(), QSize(part.width(), 1)));
            }
            const QRect target = middle.translated(-part.topLeft());
            const QRect source(middle.left() - part.left(), 0, middle.width(), 1);
            if (buffer) {
                const auto* from = reinterpret_cast<const QRgb*>(row.constScanLine(0)) + source.left();
                for (int y = target.top(); y <= target.bottom(); ++y) {
                    auto* line = reinterpret_cast<QRgb*>(buffer->scanLine(y)) + target.left();
                    std::copy(from, from + source.width(), line);
                }
            } else {
                painter.drawImage(target, row, source);
            }
        }
        for (const QRect& corner : {QRect(QPoint(side.left(), side.top()), QPoint(side.right(), rowsFrom - 1)),
                                    QRect(QPoint(side.left(), std::max(rowsTo, rowsFrom)), side.bottomRight())}) {
            if (!(corner & side).isEmpty()) {
                corners.push_back(corner & side);
            }
        }
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const QRect& corner : corners) {
        drawPicture(painter, part.topLeft(), corner);
    }
}

void QtBandPanel::drawPicture(QPainter& painter, const QPoint& origin, const QRect& clip) const
{
    painter.save();
    painter.translate(-origin);
    painter.setClipRect(clip);
    const QPointF centre(frame_.width() / 2.0, frame_.height() / 2.0);
    painter.translate(centre);
    painter.scale(scale_, scale_);
    painter.translate(-centre);
    painter.setOpacity(opacity_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The nine pieces: columns and rows of the picture (corner, middle, corner) onto those of the frame.
    const int b = border_;
    const int fromX[] = {0, b, picture_.width() - b, picture_.width()};
    const int fromY[] = {0, b, picture_.height() - b, picture_.height()};
    const int toX[] = {0, b, frame_.width() - b, frame_.width()};
    const int toY[] = {0, b, frame_.height() - b, frame_.height()};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF to(QPointF(toX[column], toY[row]), QPointF(toX[column + 1], toY[row + 1]));
            const QRectF from(QPointF(fromX[column], fromY[row]), QPointF(fromX[column + 1], fromY[row + 1]));
            if (!to.isEmpty()) {
                painter.drawImage(to, picture_, from);
            }
        }
    }
    painter.restore();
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
