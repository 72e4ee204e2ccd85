#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <cmath>

namespace nolta {

// What the scene and the closed notch's painter both compute of a system activity.
class SystemActivityGeometry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The filled part of a bar `width` points wide, in whole device pixels, so both draw the same edge.
    static double filled(double width, double fill, double pixelRatio)
    {
        return pixelRatio > 0 ? std::round(width * pixelRatio * fill) / pixelRatio : 0;
    }
    Q_INVOKABLE double filledWidth(double width, double fill, double pixelRatio) const
    {
        return filled(width, fill, pixelRatio);
    }
};

}  // namespace nolta
