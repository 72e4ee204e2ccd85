/*
 * Draws the notch's shadow as a blurred image stretched over the item, so that a resize moves
 * vertices instead of blurring again. render() fills the outline at its rest size, blurs the
 * coverage and returns it as black with alpha; Node holds that as a texture and spreads it as a
 * nine-patch, leaving out what the shape hides. Setters that alter the image set restDirty_ and
 * request an update, the others only request one. updatePaintNode() then renders if needed and
 * lays the patch out at the current size.
 */
#include "Notch/NotchShadow.h"

#include "Notch/NotchOutline.h"
#include "Notch/NotchPath.h"
#include "base/AlphaBlur.h"
#include "ui/BlendedMaterials.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGTexture>
#include <QSGTextureMaterial>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace nolta {

namespace {

// One texel covers 4 points, so 884 points take 221 pixels; a blurred edge loses little by that
// once filtered linearly.
constexpr double resolution = 0.25;  // pixels per point

}  // namespace

// The nine-patch: a grid of sixteen points, nine quads (cut further around the holes), the blurred image as
// its texture.
class NotchShadow::Node final : public QSGGeometryNode {
public:
    // Geometry and materials are members, so the node's ownership flags stay unset: the scene
    // graph must not delete them.
    Node() : geometry_(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0)
    {
        geometry_.setDrawingMode(QSGGeometry::DrawTriangles);
        setGeometry(&geometry_);
        material_.setFiltering(QSGTexture::Linear);
        material_.setFlag(QSGMaterial::Blending);
        opaqueMaterial_.setFiltering(QSGTexture::Linear);
        setMaterial(&material_);
        setOpaqueMaterial(&opaqueMaterial_);
    }

    // `extent`: the item at rest, in texels (the image is that rounded up); `borders`: left and right
    // (width), top (height) in points.
    void setImage(QQuickWindow& window, const QImage& image, QSizeF extent, QSizeF borders)
    {
        extent_ = extent;
        texture_.reset(window.createTextureFromImage(image));
        // The reset has deleted the old texture, so each material needs the new one, even those
        // not in use: setBehind() may switch to them later.
        material_.setTexture(texture_.get());
        opaqueMaterial_.setTexture(texture_.get());
        behindMaterial_.setTexture(texture_.get());
        imageSize_ = image.size();
        borders_ = borders;
        markDirty(DirtyMaterial);
    }

    void setBehind(bool behind)
    {
        if (behind != (material() == &behindMaterial_)) {
            setMaterial(behind ? static_cast<QSGMaterial*>(&behindMaterial_) : &material_);
            // At full opacity the renderer prefers the opaque material to material(), so it has to
            // be cleared for behindMaterial_ to take effect.
            setOpaqueMaterial(behind ? nullptr : &opaqueMaterial_);
            markDirty(DirtyMaterial);
        }
    }

    // Item points map to texels at `resolution` in the corners, so at rest the image maps one to one. No
    // quad is drawn inside the holes: the patch is cut along their edges and the cells within are left out.
    void layOut(const QSizeF& size, double bottomBorder, std::initializer_list<QRectF> holes)
    {
        const double w = size.width();
        const double h = size.height();
        // In an item too small for its borders the sides meet in the middle, and top and bottom
        // shrink by one factor: borders of 80 and 120 in a height of 100 become 40 and 60.
        const double side = std::min(borders_.width(), w / 2);
        const double fit = std::min(1.0, h / (borders_.height() + bottomBorder));
        const double top = borders_.height() * fit;
        const double bottom = bottomBorder * fit;
        const QRectF sub = texture_->normalizedTextureSubRect();
        // Divides by the image's whole pixels, while the outer lines lie at the unrounded extent:
        // 220.5 texels in 221 pixels end at about 0.998, which leaves out the strip added by
        // rounding up.
        auto u = [&](double texels) { return sub.left() + sub.width() * texels / imageSize_.width(); };
        auto v = [&](double texels) { return sub.top() + sub.height() * texels / imageSize_.height(); };
        const double sideTexels = borders_.width() * resolution;
        const Axis across{{0, side, w - side, w},
                          {u(0), u(sideTexels), u(extent_.width() - sideTexels), u(extent_.width())}};
        const Axis down{{0, top, h - bottom, h},
                        {v(0), v(borders_.height() * resolution), v(extent_.height() - bottomBorder * resolution),
                         v(extent_.height())}};
        // The holes' edges join the patch's own lines, so that no cell straddles a hole's edge and
        // each is either drawn whole or skipped.
        std::vector<double> xs(std::begin(across.at), std::end(across.at));
        std::vector<double> ys(std::begin(down.at), std::end(down.at));
        std::vector<QRectF> cut;
        for (const QRectF& hole : holes) {
            const QRectF inside = hole.intersected(QRectF(0, 0, w, h));
            if (!inside.isEmpty()) {
                cut.push_back(inside);
                xs.insert(xs.end(), {inside.left(), inside.right()});
                ys.insert(ys.end(), {inside.top(), inside.bottom()});
            }
        }
        for (auto* lines : {&xs, &ys}) {
            // std::unique() drops only neighbouring duplicates, hence the sort first.
            std::sort(lines->begin(), lines->end());
            lines->erase(std::unique(lines->begin(), lines->end()), lines->end());
        }
        vertices_.clear();
        for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
            for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
                const QRectF cell(QPointF(xs[i], ys[j]), QPointF(xs[i + 1], ys[j + 1]));
                if (cell.isEmpty()
                    || std::any_of(cut.begin(), cut.end(), [&cell](const QRectF& hole) { return hole.contains(cell); })) {
                    continue;
                }
                auto put = [&](double x, double y) {
                    QSGGeometry::TexturedPoint2D p;
                    p.set(float(x), float(y), float(across.map(x)), float(down.map(y)));
                    vertices_.push_back(p);
                };
                put(cell.left(), cell.top()), put(cell.right(), cell.top()), put(cell.right(), cell.bottom());
                put(cell.left(), cell.top()), put(cell.right(), cell.bottom()), put(cell.left(), cell.bottom());
            }
        }
        geometry_.allocate(static_cast<int>(vertices_.size()));
        std::copy(vertices_.begin(), vertices_.end(), geometry_.vertexDataAsTexturedPoint2D());
        markDirty(DirtyGeometry);
    }

private:
    // Item points to texture coordinates along one axis: linear between each two of the patch's lines.
    struct Axis {
        double at[4];
        double texture[4];
        double map(double p) const
        {
            // Stops at the last span at the latest. With lines at 0, 40, 160 and 200, p = 100
            // gives k = 1 and a value halfway between texture[1] and texture[2]; an empty span
            // yields its start instead of dividing by zero.
            int k = 0;
            while (k < 2 && p > at[k + 1]) {
                ++k;
            }
            const double span = at[k + 1] - at[k];
            return texture[k] + (texture[k + 1] - texture[k]) * (span > 0 ? (p - at[k]) / span : 0);
        }
    };

    QSGGeometry geometry_;
    std::vector<QSGGeometry::TexturedPoint2D> vertices_;
    QSGTextureMaterial material_;
    QSGOpaqueTextureMaterial opaqueMaterial_;
    BehindTextureMaterial behindMaterial_;
    std::unique_ptr<QSGTexture> texture_;
    QSize imageSize_;
    QSizeF extent_;
    QSizeF borders_;
};

// Without this flag the scene graph would not call updatePaintNode().
NotchShadow::NotchShadow(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

void NotchShadow::restChanged()
{
    restDirty_ = true;
    update();
}

void NotchShadow::setTopRadius(qreal radius)
{
    if (topRadius_ != radius) {
        topRadius_ = radius;
        emit topRadiusChanged();
        restChanged();
    }
}

void NotchShadow::setBottomRadius(qreal radius)
{
    if (bottomRadius_ != radius) {
        bottomRadius_ = radius;
        emit bottomRadiusChanged();
        restChanged();
    }
}

void NotchShadow::setBlur(qreal sigma)
{
    if (blur_ != sigma && sigma >= 0) {
        blur_ = sigma;
        emit blurChanged();
        restChanged();
    }
}

void NotchShadow::setRestSize(const QSizeF& size)
{
    if (restSize_ != size) {
        restSize_ = size;
        emit restSizeChanged();
        restChanged();
    }
}

// The offset moves the holes and leaves the image as it is, so a new layout is enough.
void NotchShadow::setOffset(qreal offset)
{
    if (offset_ != offset) {
        offset_ = offset;
        emit offsetChanged();
        update();
    }
}

void NotchShadow::setBehind(bool behind)
{
    if (behind_ != behind) {
        behind_ = behind;
        emit behindChanged();
        update();
    }
}

// Vertices are in item coordinates, so a mere move needs no new layout.
void NotchShadow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        update();
    }
}

// Works on the rest shape with the margin on all sides: 804 × 182 with a margin of 36 is 876 × 254
// points, hence 219 × 64 pixels, the height rounded up from 63.5.
QImage NotchShadow::render() const
{
    const double m = margin();
    const double restWidth = restSize_.width() + 2 * m;
    const double restHeight = restSize_.height() + 2 * m;
    const int width = static_cast<int>(std::ceil(restWidth * resolution));
    const int height = static_cast<int>(std::ceil(restHeight * resolution));
    if (restSize_.isEmpty() || width <= 0 || height <= 0) {
        return {};
    }
    const Rect shape{m, m, restSize_.width(), restSize_.height()};
    QImage coverage(width, height, QImage::Format_Alpha8);
    coverage.fill(0);
    {
        // The enclosing block ends the painter before the pixels are read; the scale lets the
        // outline be given in points.
        QPainter painter(&coverage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(resolution, resolution);
        painter.fillPath(painterPath(NotchOutline::in(shape, topRadius_, bottomRadius_).path()), Qt::black);
    }

    std::vector<float> plane(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const uchar* row = coverage.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            plane[y * width + x] = row[x] / 255.0f;
        }
    }
    // The blur counts in pixels, so a sigma of 12 points becomes 3.
    AlphaBlur::gaussian(plane, width, height, blur_ * resolution);

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int alpha = std::clamp(static_cast<int>(std::lround(plane[y * width + x] * 255)), 0, 255);
            // Black stays 0 when premultiplied by any alpha, so the format needs no conversion
            // here.
            row[x] = qRgba(0, 0, 0, alpha);
        }
    }
    return image;
}

// With a threaded render loop this runs on the render thread while the GUI thread waits, which is
// why it may read the item's members without a lock.
QSGNode* NotchShadow::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<Node*>(old);
    if (!window() || width() <= 0 || height() <= 0) {
        // The texture goes with the node, so the image is marked as due again.
        delete node;
        restDirty_ = true;
        return nullptr;
    }
    // Along an edge the blurred shape is the same everywhere from the reach of the corners' blur on: the
    // borders are the margin, the corner's own extent and the blur's reach, in whole texels.
    const double m = margin();
    // Rounds up to whole texels of 4 points: 58.5 becomes 60.
    auto texels = [](double points) { return std::ceil(points * resolution) / resolution; };
    const double side = texels(2 * m + topRadius_ + bottomRadius_);
    const double top = texels(2 * m + topRadius_);
    const double bottom = texels(2 * m + bottomRadius_);
    if (!node || restDirty_) {
        const QImage image = render();
        if (image.isNull()) {
            // restDirty_ stays set, so a later pass tries again.
            delete node;
            return nullptr;
        }
        if (!node) {
            node = new Node;
        }
        const QSizeF extent = (restSize_ + QSizeF(2 * m, 2 * m)) * resolution;
        node->setImage(*window(), image, extent, {side, top});
        restDirty_ = false;
    }
    node->setBehind(behind_);
    // What the shape over the shadow surely hides, a point inside its outline (the radii may overshoot their
    // rest by a hair while they move): the body above the bottom corners, and between them down to the edge.
    const QRectF shape(m, m - offset_, width() - 2 * m, height() - 2 * m);
    // With radii 12 and 32, t is 13 and b is 33: the first hole keeps 13 from each side and ends
    // 33 above the shape's bottom, the second keeps 46 from each side and ends 1 above it.
    const double t = topRadius_ + 1;
    const double b = bottomRadius_ + 1;
    node->layOut(size(), bottom,
                 {shape.adjusted(t, 0, -t, -b), shape.adjusted(t + b, 0, -(t + b), -1)});
    return node;
}

}  // namespace nolta
