#pragma once

#include "base/Path.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace nolta {

// The notch's shape as the root view draws it at this moment, in window coordinates: the root view writes
// its animated frame and radii here, and the window is cut to `outline()` where no compositor blends it.
class NotchWindowShape : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal x MEMBER x_ NOTIFY changed)
    Q_PROPERTY(qreal width MEMBER width_ NOTIFY changed)
    Q_PROPERTY(qreal height MEMBER height_ NOTIFY changed)
    Q_PROPERTY(qreal topRadius MEMBER topRadius_ NOTIFY changed)
    Q_PROPERTY(qreal bottomRadius MEMBER bottomRadius_ NOTIFY changed)

public:
    using QObject::QObject;

    qreal x() const { return x_; }
    qreal width() const { return width_; }
    qreal height() const { return height_; }
    qreal topRadius() const { return topRadius_; }
    qreal bottomRadius() const { return bottomRadius_; }

    // The shape's outline hanging from the window's top edge; nothing while it has no area.
    std::vector<ClosedPath> outline() const;

signals:
    void changed();

private:
    qreal x_ = 0;
    qreal width_ = 0;
    qreal height_ = 0;
    qreal topRadius_ = 0;
    qreal bottomRadius_ = 0;
};

}  // namespace nolta
