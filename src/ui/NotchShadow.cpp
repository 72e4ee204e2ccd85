/*
 * Paints the notch's outline as a blurred black picture and shows it as a texture stretched over
 * the item. Setters and size changes only request an update; the scene graph then calls
 * updatePaintNode, which has render make the picture anew from the radii, the blur and the item's
 * size. The item keeps no copy of the picture, as the node owns the texture.
 */
#include "ui/NotchShadow.h"

#include "Notch/NotchOutline.h"
#include "base/AlphaBlur.h"
#include "ui/NotchPath.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>

#include <cmath>

namespace nolta {

namespace {

constexpr double resolution = 0.25;  // pixels per point

}  // namespace

NotchShadow::NotchShadow(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

void NotchShadow::setTopRadius(qreal radius)
{
    if (topRadius_ != radius) {
        topRadius_ = radius;
        emit topRadiusChanged();
        update();
    }
}

void NotchShadow::setBottomRadius(qreal radius)
{
    if (bottomRadius_ != radius) {
        bottomRadius_ = radius;
        emit bottomRadiusChanged();
        update();
    }
}

void NotchShadow::setBlur(qreal sigma)
{
    // A negative sigma, or NaN, is dropped without a signal. The margin is derived from blur_, so
    // blurChanged announces both.
    if (blur_ != sigma && sigma >= 0) {
        blur_ = sigma;
        emit blurChanged();
        update();
    }
}

void NotchShadow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        update();
    }
}

QImage NotchShadow::render() const
{
    const int width = static_cast<int>(std::ceil(this->width() * resolution));
    const int height = static_cast<int>(std::ceil(this->height() * resolution));
    if (width <= 0 || height <= 0) {
        return {};
    }
    const double m = margin();
    // The blur spreads into a margin of 3σ on each side. An item no larger than its two margins
    // leaves no shape, and the picture stays transparent.
    const Rect shape{m, m, this->width() - 2 * m, this->height() - 2 * m};
    QImage coverage(width, height, QImage::Format_Alpha8);
    coverage.fill(0);
    if (shape.width() > 0 && shape.height() > 0) {
        QPainter painter(&coverage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(resolution, resolution);
        painter.fillPath(painterPath(NotchOutline::in(shape, topRadius_, bottomRadius_).path()), Qt::black);
    }

    std::vector<float> plane(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Rows are read by scan line because QImage pads them to 4 bytes: at width 101 a row takes
        // 104.
        const uchar* row = coverage.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            plane[y * width + x] = row[x] / 255.0f;
        }
    }
    // The plane is in pixels, so σ shrinks with it: 8 points become 2 pixels.
    AlphaBlur::gaussian(plane, width, height, blur_ * resolution);

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int alpha = std::clamp(static_cast<int>(std::lround(plane[y * width + x] * 255)), 0, 255);
            row[x] = qRgba(0, 0, 0, alpha);
        }
    }
    return image;
}

QSGNode* NotchShadow::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGSimpleTextureNode*>(old);
    const QImage image = render();
    if (image.isNull() || !window()) {
        // The old node is this method's to delete when it returns null.
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new QSGSimpleTextureNode;
        // The node then deletes its former texture whenever a new one is set.
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    node->setTexture(window()->createTextureFromImage(image));
    node->setRect(boundingRect());
    return node;
}

}  // namespace nolta
