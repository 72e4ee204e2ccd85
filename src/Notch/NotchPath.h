#pragma once

#include "base/Path.h"
#include "platform/linux/qt/QtPainterPath.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace nolta {

// The core's outlines as SVG path data, for Qt Quick Shapes (painterPath, for painting, comes with the header).
QString svgPathData(const ClosedPath& outline);

// The notch's outline in a rectangle of `width` × `height` at the origin, as SVG path data for a shape's
// path: the core's NotchOutline, so the views draw exactly what the window is cut to.
class NotchOutlinePath : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal width MEMBER width_ NOTIFY inputChanged)
    Q_PROPERTY(qreal height MEMBER height_ NOTIFY inputChanged)
    Q_PROPERTY(qreal topRadius MEMBER topRadius_ NOTIFY inputChanged)
    Q_PROPERTY(qreal bottomRadius MEMBER bottomRadius_ NOTIFY inputChanged)
    Q_PROPERTY(QString svg READ svg NOTIFY svgChanged)

public:
    explicit NotchOutlinePath(QObject* parent = nullptr);

    QString svg() const { return svg_; }

signals:
    void inputChanged();
    void svgChanged();

private:
    void update();

    qreal width_ = 0;
    qreal height_ = 0;
    qreal topRadius_ = 0;
    qreal bottomRadius_ = 0;
    QString svg_;
};

}  // namespace nolta
