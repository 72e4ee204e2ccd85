#pragma once

#include "Shelf/ShelfMetrics.h"
#include "ui/QmlConstants.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace nolta {

// The shelf's sizes that its pictures and names are made with in C++, as QML reads them:
// `ShelfMetrics.pictureSize`.
class QmlShelfMetrics : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ShelfMetrics)
    QML_SINGLETON

    NOLTA_CONSTANT(qreal, pictureSize, ShelfMetrics::pictureSize)
    NOLTA_CONSTANT(qreal, pictureMargin, ShelfMetrics::pictureMargin)
    NOLTA_CONSTANT(qreal, placeholderRadius, ShelfMetrics::placeholderRadius)
    NOLTA_CONSTANT(qreal, placeholderOpacity, ShelfMetrics::placeholderOpacity)
    NOLTA_CONSTANT(qreal, nameWidth, ShelfMetrics::nameWidth)
    NOLTA_CONSTANT(qreal, nameSize, ShelfMetrics::nameSize)
    NOLTA_CONSTANT(int, nameLines, ShelfMetrics::nameLines)

public:
    using QObject::QObject;
};

}  // namespace nolta
