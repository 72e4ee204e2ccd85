#pragma once

#include "Notch/NotchMetrics.h"
#include "ui/QmlConstants.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace nolta {

// The notch's sizes that C++ reads as well as the views, as QML reads them: `NotchMetrics.openTopRadius`.
class QmlNotchMetrics : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(NotchMetrics)
    QML_SINGLETON

    NOLTA_CONSTANT(qreal, closedTopRadius, NotchMetrics::closedTopRadius)
    NOLTA_CONSTANT(qreal, closedBottomRadius, NotchMetrics::closedBottomRadius)
    NOLTA_CONSTANT(qreal, openTopRadius, NotchMetrics::openTopRadius)
    NOLTA_CONSTANT(qreal, openBottomRadius, NotchMetrics::openBottomRadius)
    NOLTA_CONSTANT(qreal, openBodyWidth, NotchMetrics::openBodyWidth)
    NOLTA_CONSTANT(qreal, openDepth, NotchMetrics::openDepth)
    NOLTA_CONSTANT(qreal, shadowSigma, NotchMetrics::shadowSigma)
    NOLTA_CONSTANT(qreal, shadowOffset, NotchMetrics::shadowOffset)

public:
    using QObject::QObject;
};

}  // namespace nolta
