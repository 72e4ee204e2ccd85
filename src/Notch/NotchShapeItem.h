#pragma once

#include "Notch/NotchMetrics.h"

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace nolta {

// The notch's outline in this item's rectangle, filled and/or stroked, with edges antialiased by geometry:
// a one-pixel fringe that fades from the colour to transparent across the edge, so it needs neither a
// multisampled layer nor a shader of its own. The outline is the core's NotchOutline, mirror-symmetric and
// crossed by every row in one span, which lets its fill be a column of trapezoids. The fill is meant to be
// opaque (trapezoids of the inset may overlap by a fraction of a pixel near the flares' tips).
class NotchShapeItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal topRadius READ topRadius WRITE setTopRadius NOTIFY topRadiusChanged)
    Q_PROPERTY(qreal bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY bottomRadiusChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY fillColorChanged)
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY strokeColorChanged)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)
    Q_PROPERTY(Compositing compositing READ compositing WRITE setCompositing NOTIFY compositingChanged)
    Q_PROPERTY(Region region READ region WRITE setRegion NOTIFY regionChanged)

public:
    // How the shape meets what is drawn before it: over it; behind it (the fill shows where the window is
    // still transparent); or as a cut, which draws nothing and keeps of what is there only what lies
    // inside the outline, its edge faded exactly as the fill's.
    enum Compositing { Over, Behind, Cut };
    Q_ENUM(Compositing)
    // What of the filled and stroked shape is drawn: all of it; only the inside, which stops half a pixel
    // short of the outline and is opaque when the fill is; or only the rest, the fading edge and the stroke.
    // A view that draws its content between the two puts the inside beneath the content, where it hides
    // what lies under it, and the edge on top.
    enum Region { Whole, Inside, Edge };
    Q_ENUM(Region)

    explicit NotchShapeItem(QQuickItem* parent = nullptr);

    qreal topRadius() const { return topRadius_; }
    void setTopRadius(qreal radius);
    qreal bottomRadius() const { return bottomRadius_; }
    void setBottomRadius(qreal radius);
    QColor fillColor() const { return fillColor_; }
    void setFillColor(const QColor& color);
    QColor strokeColor() const { return strokeColor_; }
    void setStrokeColor(const QColor& color);
    qreal strokeWidth() const { return strokeWidth_; }
    void setStrokeWidth(qreal width);
    Compositing compositing() const { return compositing_; }
    void setCompositing(Compositing compositing);
    Region region() const { return region_; }
    void setRegion(Region region);

signals:
    void topRadiusChanged();
    void bottomRadiusChanged();
    void fillColorChanged();
    void strokeColorChanged();
    void strokeWidthChanged();
    void compositingChanged();
    void regionChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    qreal topRadius_ = NotchMetrics::closedTopRadius;
    qreal bottomRadius_ = NotchMetrics::closedBottomRadius;
    QColor fillColor_ = Qt::black;
    QColor strokeColor_ = Qt::transparent;
    qreal strokeWidth_ = 1;
    Compositing compositing_ = Over;
    Region region_ = Whole;
};

}  // namespace nolta
