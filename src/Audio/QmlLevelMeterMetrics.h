#pragma once

#include "Audio/LevelMeter.h"
#include "ui/QmlConstants.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace nolta {

// The level meter's bar labels, as QML reads them: `LevelMeterMetrics.labels`.
class QmlLevelMeterMetrics : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(LevelMeterMetrics)
    QML_SINGLETON

    NOLTA_CONSTANT(QStringList, labels, qtStrings(LevelMeter::labels))

public:
    using QObject::QObject;
};

}  // namespace nolta
