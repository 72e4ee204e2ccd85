#pragma once

#include "Notch/NotchMetrics.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace nolta {

// The open notch's shadow: the notch's outline filled black and blurred with a true Gaussian. The blur is
// computed once for the shape at rest (`restSize` and the two radii), at a quarter of the size (a blur
// this soft shows no difference), and drawn as a nine-patch: its corners as they are, its edges stretched,
// so a growing or shrinking sheet costs the renderer a few quads and no new blur. At rest the patch maps
// one to one. The item is the shape grown by `margin` on every side, so the blur has room, and moved
// `offset` down. The shape itself is drawn over its shadow, opaque: what it surely hides (the body inside its
// flares and its rest radii) is left out of the patch, which saves the rasteriser most of the item's area.
class NotchShadow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal topRadius READ topRadius WRITE setTopRadius NOTIFY topRadiusChanged)
    Q_PROPERTY(qreal bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY bottomRadiusChanged)
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY blurChanged)  // the Gaussian's σ, in points
    Q_PROPERTY(qreal margin READ margin NOTIFY blurChanged)
    Q_PROPERTY(QSizeF restSize READ restSize WRITE setRestSize NOTIFY restSizeChanged)  // of the shape, not the item
    Q_PROPERTY(qreal offset READ offset WRITE setOffset NOTIFY offsetChanged)  // below the shape, in points
    // Drawn behind what the window already shows rather than over it, for a shadow drawn after its shape.
    Q_PROPERTY(bool behind READ behind WRITE setBehind NOTIFY behindChanged)

public:
    explicit NotchShadow(QQuickItem* parent = nullptr);

    qreal topRadius() const { return topRadius_; }
    void setTopRadius(qreal radius);
    qreal bottomRadius() const { return bottomRadius_; }
    void setBottomRadius(qreal radius);
    qreal blur() const { return blur_; }
    void setBlur(qreal sigma);
    qreal margin() const { return 3 * blur_; }
    QSizeF restSize() const { return restSize_; }
    void setRestSize(const QSizeF& size);
    qreal offset() const { return offset_; }
    void setOffset(qreal offset);
    bool behind() const { return behind_; }
    void setBehind(bool behind);

signals:
    void topRadiusChanged();
    void bottomRadiusChanged();
    void blurChanged();
    void restSizeChanged();
    void offsetChanged();
    void behindChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    class Node;
    QImage render() const;
    void restChanged();

    qreal topRadius_ = NotchMetrics::openTopRadius;
    qreal bottomRadius_ = NotchMetrics::openBottomRadius;
    qreal blur_ = NotchMetrics::shadowSigma;
    QSizeF restSize_;
    qreal offset_ = NotchMetrics::shadowOffset;
    bool restDirty_ = true;
    bool behind_ = false;
};

}  // namespace nolta
