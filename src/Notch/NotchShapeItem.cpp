#include "Notch/NotchShapeItem.h"

#include "Notch/NotchOutline.h"
#include "ui/BlendedMaterials.h"

#include <QQuickWindow>
#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>

#include <algorithm>
#include <cmath>
#include <vector>

namespace nolta {

namespace {

struct Vec {
    double x = 0;
    double y = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s}; }

// The outline's left half, from the top-left flare's tip down to where the bottom edge begins, with curves
// cut into pieces of about `step` (one and a half pixels in points).
std::vector<Vec> leftChain(const ClosedPath& outline, double bottom, double step)
{
    std::vector<Vec> points{{outline.start.x, outline.start.y}};
    Vec from = points.front();
    auto pieces = [step](std::initializer_list<Vec> controls) {
        double length = 0;
        const Vec* previous = nullptr;
        for (const Vec& c : controls) {
            if (previous) {
                length += std::hypot(c.x - previous->x, c.y - previous->y);
            }
            previous = &c;
        }
        return std::clamp(static_cast<int>(std::ceil(length / step)), 1, 64);
    };
    for (const PathSegment& segment : outline.segments) {
        const Vec c1{segment.control1.x, segment.control1.y};
        const Vec c2{segment.control2.x, segment.control2.y};
        const Vec to{segment.to.x, segment.to.y};
        if (segment.kind == PathSegment::Line) {
            points.push_back(to);
        } else if (segment.kind == PathSegment::Quad) {
            const int n = pieces({from, c1, to});
            for (int i = 1; i <= n; ++i) {
                const double s = double(i) / n;
                points.push_back(from * ((1 - s) * (1 - s)) + c1 * (2 * s * (1 - s)) + to * (s * s));
            }
        } else {
            const int n = pieces({from, c1, c2, to});
            for (int i = 1; i <= n; ++i) {
                const double s = double(i) / n;
                const double r = 1 - s;
                points.push_back(from * (r * r * r) + c1 * (3 * r * r * s) + c2 * (3 * r * s * s) + to * (s * s * s));
            }
        }
        from = to;
        if (to.y >= bottom - 1e-9) {
            break;
        }
    }
    return points;
}

// The inward normal of the edge from a to b of the left chain, which runs downwards with the inside on its
// right (y grows downwards).
Vec inward(Vec a, Vec b)
{
    const Vec d = b - a;
    const double length = std::hypot(d.x, d.y);
    return length > 0 ? Vec{d.y / length, -d.x / length} : Vec{1, 0};
}

// Per point of the chain, the offset that moves it one unit inwards along both its edges (a miter, limited).
// Before the tip the outline is taken to continue straight up out of the item, and after the chain's end
// it turns along the bottom edge.
std::vector<Vec> miters(const std::vector<Vec>& chain)
{
    std::vector<Vec> result(chain.size());
    for (std::size_t k = 0; k < chain.size(); ++k) {
        const Vec before = k == 0 ? Vec{1, 0} : inward(chain[k - 1], chain[k]);
        const Vec after = k + 1 < chain.size() ? inward(chain[k], chain[k + 1]) : Vec{0, -1};
        const Vec sum = before + after;
        const double squared = sum.x * sum.x + sum.y * sum.y;
        if (squared < 1e-6) {
            result[k] = before;
            continue;
        }
        const double scale = std::min(2 / squared, 4.0);
        result[k] = sum * scale;
    }
    return result;
}

using Vertex = QSGGeometry::ColoredPoint2D;

struct Builder {
    std::vector<Vertex> vertices;
    std::vector<QSGGeometry::Point2D> opaque;  // an opaque fill's inside, without colours
    bool opaqueFill = true;
    double width = 0;  // of the item: the right half mirrors the left about width / 2

    // A colour's components read once, not for each of the thousands of vertices of a frame.
    struct Tint {
        Tint(const QColor& c) : r(c.redF()), g(c.greenF()), b(c.blueF()), a(c.alphaF()), opaque(c.alpha() == 255) {}
        double r, g, b, a;
        bool opaque;
    };

    static Vertex vertex(Vec p, const Tint& premultiplied, double alpha)
    {
        auto c = [alpha](double v) { return static_cast<uchar>(std::lround(std::clamp(v * alpha, 0.0, 1.0) * 255)); };
        return {float(p.x), float(p.y), c(premultiplied.r), c(premultiplied.g), c(premultiplied.b), c(premultiplied.a)};
    }
    Vec mirrored(Vec p) const { return {width - p.x, p.y}; }

    void triangle(const Vertex& a, const Vertex& b, const Vertex& c) { vertices.insert(vertices.end(), {a, b, c}); }
    void quad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d)
    {
        triangle(a, b, c);
        triangle(a, c, d);
    }

    // A band along the chain, its mirror and the bottom edge between them, between the offsets `from` and
    // `to` (inwards positive) with alphas fading linearly between them.
    void band(const std::vector<Vec>& chain, const std::vector<Vec>& miter, double from, double alphaFrom, double to,
              double alphaTo, const Tint& color)
    {
        auto at = [&](std::size_t k, double offset) { return chain[k] + miter[k] * offset; };
        for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
            for (bool right : {false, true}) {
                auto place = [&](Vec p) { return right ? mirrored(p) : p; };
                quad(vertex(place(at(k, from)), color, alphaFrom), vertex(place(at(k + 1, from)), color, alphaFrom),
                     vertex(place(at(k + 1, to)), color, alphaTo), vertex(place(at(k, to)), color, alphaTo));
            }
        }
        const std::size_t last = chain.size() - 1;
        quad(vertex(at(last, from), color, alphaFrom), vertex(mirrored(at(last, from)), color, alphaFrom),
             vertex(mirrored(at(last, to)), color, alphaTo), vertex(at(last, to), color, alphaTo));
    }

    // Everything of the rows the chain spans that lies outside it moved inwards by `inset`, from `left` of
    // the item (and its mirror) on.
    void outside(const std::vector<Vec>& chain, const std::vector<Vec>& miter, double inset, double left,
                 const Tint& color, double alpha)
    {
        for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
            const Vec a = chain[k] + miter[k] * inset;
            const Vec b = chain[k + 1] + miter[k + 1] * inset;
            for (bool right : {false, true}) {
                auto place = [&](Vec p) { return right ? mirrored(p) : p; };
                quad(vertex(place({left, a.y}), color, alpha), vertex(place(a), color, alpha),
                     vertex(place(b), color, alpha), vertex(place({left, b.y}), color, alpha));
            }
        }
    }

    // Everything inside the chain moved inwards by `inset`; into `opaque` when the colour is.
    void fill(const std::vector<Vec>& chain, const std::vector<Vec>& miter, double inset, const Tint& color)
    {
        for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
            const Vec a = chain[k] + miter[k] * inset;
            const Vec b = chain[k + 1] + miter[k + 1] * inset;
            if (opaqueFill && color.opaque) {
                for (Vec p : {a, b, mirrored(b), a, mirrored(b), mirrored(a)}) {
                    opaque.push_back({float(p.x), float(p.y)});
                }
            } else {
                quad(vertex(a, color, 1), vertex(b, color, 1), vertex(mirrored(b), color, 1),
                     vertex(mirrored(a), color, 1));
            }
        }
    }

    // The fill's antialiased edge: coverage falls from full half a pixel inside the outline to none half a
    // pixel outside.
    void edge(const std::vector<Vec>& chain, const std::vector<Vec>& miter, double pixel, const Tint& color)
    {
        band(chain, miter, pixel / 2, 1, -pixel / 2, 0, color);
    }

    // What a cut keeps: the fill's coverage, the same band of the same vertices; nothing outside it.
    void keepInside(const std::vector<Vec>& chain, const std::vector<Vec>& miter, double pixel)
    {
        const Tint keep = QColor(Qt::black);
        edge(chain, miter, pixel, keep);
        outside(chain, miter, -pixel / 2, -pixel, keep, 0);
    }

    // A line of `lineWidth` centred on the outline (the top edge included), its two edges antialiased over a
    // quarter of a pixel: a hairline as crisp as a multisampled one, which does not bleed into the
    // neighbouring row.
    void stroke(const std::vector<Vec>& chain, const std::vector<Vec>& miter, double lineWidth, double pixel,
                const Tint& color)
    {
        const double fringe = pixel / 4;
        const double outer = lineWidth / 2 + fringe / 2;
        const double inner = std::max(0.0, lineWidth / 2 - fringe / 2);
        const double peak = std::min(1.0, lineWidth / pixel);
        band(chain, miter, outer, 0, inner, peak, color);
        band(chain, miter, inner, peak, -inner, peak, color);
        band(chain, miter, -inner, peak, -outer, 0, color);
        auto top = [&](double y, double alpha) {
            return std::pair{vertex({0, y}, color, alpha), vertex({width, y}, color, alpha)};
        };
        const std::pair<Vertex, Vertex> rows[] = {top(-outer, 0), top(-inner, peak), top(inner, peak), top(outer, 0)};
        for (int i = 0; i < 3; ++i) {
            quad(rows[i].first, rows[i].second, rows[i + 1].second, rows[i + 1].first);
        }
    }
};

struct ShapeNode final : QSGNode {
    NotchShapeItem::Compositing compositing = NotchShapeItem::Over;
};

QSGMaterial* restMaterial(NotchShapeItem::Compositing compositing)
{
    switch (compositing) {
    case NotchShapeItem::Behind:
        return new BlendedVertexColorMaterial(Blend::Behind);
    case NotchShapeItem::Cut:
        return new BlendedVertexColorMaterial(Blend::Keep);
    default:
        return new QSGVertexColorMaterial;
    }
}

QColor premultiplied(const QColor& color)
{
    const double a = color.alphaF();
    return QColor::fromRgbF(float(color.redF() * a), float(color.greenF() * a), float(color.blueF() * a), float(a));
}

// Two children: the opaque inside, which the renderer draws first and which hides whatever lies under it (the
// shadow) from the rasteriser, and the blended rest (edges, stroke, a translucent fill; all of it when the
// shape goes behind or cuts). `old` is kept while it composites the same way.
ShapeNode* shapeNode(QSGNode* old, NotchShapeItem::Compositing compositing)
{
    auto* root = static_cast<ShapeNode*>(old);
    if (root && root->compositing != compositing) {
        delete root;
        root = nullptr;
    }
    if (root) {
        return root;
    }
    root = new ShapeNode;
    root->compositing = compositing;
    auto* inside = new QSGGeometryNode;
    inside->setGeometry(new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 0));
    inside->geometry()->setDrawingMode(QSGGeometry::DrawTriangles);
    inside->setMaterial(new QSGFlatColorMaterial);
    inside->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
    root->appendChildNode(inside);
    auto* rest = new QSGGeometryNode;
    rest->setGeometry(new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0));
    rest->geometry()->setDrawingMode(QSGGeometry::DrawTriangles);
    rest->setMaterial(restMaterial(compositing));
    rest->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
    root->appendChildNode(rest);
    return root;
}

// The built vertices into the node's two children, the inside in `fill`.
void upload(ShapeNode& root, const Builder& builder, const QColor& fill)
{
    auto* inside = static_cast<QSGGeometryNode*>(root.firstChild());
    auto* material = static_cast<QSGFlatColorMaterial*>(inside->material());
    if (material->color() != fill) {
        material->setColor(fill);
        inside->markDirty(QSGNode::DirtyMaterial);
    }
    inside->geometry()->allocate(static_cast<int>(builder.opaque.size()));
    std::copy(builder.opaque.begin(), builder.opaque.end(), inside->geometry()->vertexDataAsPoint2D());
    inside->markDirty(QSGNode::DirtyGeometry);
    auto* rest = static_cast<QSGGeometryNode*>(root.lastChild());
    rest->geometry()->allocate(static_cast<int>(builder.vertices.size()));
    std::copy(builder.vertices.begin(), builder.vertices.end(), rest->geometry()->vertexDataAsColoredPoint2D());
    rest->markDirty(QSGNode::DirtyGeometry);
}

}  // namespace

NotchShapeItem::NotchShapeItem(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

void NotchShapeItem::setTopRadius(qreal radius)
{
    if (topRadius_ != radius) {
        topRadius_ = radius;
        emit topRadiusChanged();
        update();
    }
}

void NotchShapeItem::setBottomRadius(qreal radius)
{
    if (bottomRadius_ != radius) {
        bottomRadius_ = radius;
        emit bottomRadiusChanged();
        update();
    }
}

void NotchShapeItem::setFillColor(const QColor& color)
{
    if (fillColor_ != color) {
        fillColor_ = color;
        emit fillColorChanged();
        update();
    }
}

void NotchShapeItem::setStrokeColor(const QColor& color)
{
    if (strokeColor_ != color) {
        strokeColor_ = color;
        emit strokeColorChanged();
        update();
    }
}

void NotchShapeItem::setStrokeWidth(qreal width)
{
    if (strokeWidth_ != width && width >= 0) {
        strokeWidth_ = width;
        emit strokeWidthChanged();
        update();
    }
}

void NotchShapeItem::setCompositing(Compositing compositing)
{
    if (compositing_ != compositing) {
        compositing_ = compositing;
        emit compositingChanged();
        update();
    }
}

void NotchShapeItem::setRegion(Region region)
{
    if (region_ != region) {
        region_ = region;
        emit regionChanged();
        update();
    }
}

void NotchShapeItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        update();
    }
}

QSGNode* NotchShapeItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    const double w = width();
    const double h = height();
    const bool cuts = compositing_ == Cut;
    const bool fills = fillColor_.alpha() > 0 && !cuts;
    const bool fillsInside = fills && region_ != Edge;
    const bool fillsEdge = fills && region_ != Inside;
    const bool strokes = strokeColor_.alpha() > 0 && strokeWidth_ > 0 && !cuts && region_ != Inside;
    if (w <= 0 || h <= 0 || (!fillsInside && !fillsEdge && !strokes && !cuts)) {
        delete old;
        return nullptr;
    }
    const double pixel = 1 / (window() ? window()->effectiveDevicePixelRatio() : 1.0);
    const NotchOutline outline = NotchOutline::in({0, 0, w, h}, topRadius_, bottomRadius_);
    const std::vector<Vec> chain = leftChain(outline.path(), h, 1.5 * pixel);
    const std::vector<Vec> miter = miters(chain);

    Builder builder;
    builder.width = w;
    // Behind what is there the fill can hide nothing: all of it is blended.
    builder.opaqueFill = compositing_ == Over;
    if (cuts) {
        builder.keepInside(chain, miter, pixel);
    }
    if (fillsInside) {
        builder.fill(chain, miter, pixel / 2, premultiplied(fillColor_));
    }
    if (fillsEdge) {
        builder.edge(chain, miter, pixel, premultiplied(fillColor_));
    }
    if (strokes) {
        builder.stroke(chain, miter, strokeWidth_, pixel, premultiplied(strokeColor_));
    }

    ShapeNode* root = shapeNode(old, compositing_);
    upload(*root, builder, fillColor_);
    return root;
}

}  // namespace nolta
