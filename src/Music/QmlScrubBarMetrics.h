#pragma once

#include "Music/ScrubBar.h"
#include "ui/QmlConstants.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace nolta {

// The scrub bar's sizes and timing that its arithmetic reads too, as QML reads them:
// `ScrubBarMetrics.barAreaHeight`.
class QmlScrubBarMetrics : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ScrubBarMetrics)
    QML_SINGLETON

    NOLTA_CONSTANT(qreal, barAreaHeight, ScrubBar::barAreaHeight)
    NOLTA_CONSTANT(qreal, rowSpacing, ScrubBar::rowSpacing)
    NOLTA_CONSTANT(qreal, timelineInterval, ScrubBar::timelineInterval)

public:
    using QObject::QObject;
};

}  // namespace nolta
