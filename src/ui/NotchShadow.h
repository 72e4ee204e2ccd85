#pragma once

#include "Notch/NotchMetrics.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace nolta {

// The open notch's shadow: the notch's outline filled black and blurred with a true Gaussian. Drawn at a
// quarter of the size (a blur this soft shows no difference) whenever the shape changes, which costs well
// under a millisecond, and then only scaled up by the renderer. The item is the shape grown by `margin`
// on every side, so the blur has room.
class NotchShadow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal topRadius READ topRadius WRITE setTopRadius NOTIFY topRadiusChanged)
    Q_PROPERTY(qreal bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY bottomRadiusChanged)
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY blurChanged)  // the Gaussian's σ, in points
    Q_PROPERTY(qreal margin READ margin NOTIFY blurChanged)

public:
    explicit NotchShadow(QQuickItem* parent = nullptr);

    qreal topRadius() const { return topRadius_; }
    void setTopRadius(qreal radius);
    qreal bottomRadius() const { return bottomRadius_; }
    void setBottomRadius(qreal radius);
    qreal blur() const { return blur_; }
    void setBlur(qreal sigma);
    qreal margin() const { return 3 * blur_; }

signals:
    void topRadiusChanged();
    void bottomRadiusChanged();
    void blurChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QImage render() const;

    qreal topRadius_ = NotchMetrics::openTopRadius;
    qreal bottomRadius_ = NotchMetrics::openBottomRadius;
    qreal blur_ = NotchMetrics::shadowSigma;
};

}  // namespace nolta
