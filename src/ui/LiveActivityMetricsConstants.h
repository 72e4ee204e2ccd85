/*
 * Hands the live activity's core constants and the level meter's labels to QML. A view reads a
 * property, the meta-object code calls the static getter behind it, and the getter returns the
 * core value; the object holds no state of its own. The properties are CONSTANT, so bindings
 * expect no change signal and the values must stay the same while the program runs.
 */
#pragma once

#include "Audio/LevelMeter.h"
#include "Audio/LiveActivityMetrics.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace nolta {

// The live activity's sizes and the meter's labels as the views read them: `LiveActivityMetrics.barWidth`.
class LiveActivityMetricsConstants : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(LiveActivityMetrics)
    QML_SINGLETON
    Q_PROPERTY(qreal sideInset READ sideInset CONSTANT)
    Q_PROPERTY(qreal tileLeadingPadding READ tileLeadingPadding CONSTANT)
    Q_PROPERTY(qreal tileCornerRadius READ tileCornerRadius CONSTANT)
    Q_PROPERTY(qreal noteSymbolSize READ noteSymbolSize CONSTANT)
    Q_PROPERTY(qreal meterWidth READ meterWidth CONSTANT)
    Q_PROPERTY(qreal meterTrailingPadding READ meterTrailingPadding CONSTANT)
    Q_PROPERTY(int barCount READ barCount CONSTANT)
    Q_PROPERTY(qreal barWidth READ barWidth CONSTANT)
    Q_PROPERTY(qreal barLabelSpacing READ barLabelSpacing CONSTANT)
    Q_PROPERTY(qreal labelSize READ labelSize CONSTANT)
    Q_PROPERTY(qreal labelOpacity READ labelOpacity CONSTANT)
    Q_PROPERTY(QStringList labels READ labels CONSTANT)

public:
    using QObject::QObject;

    // The `LiveActivityMetrics::` prefix is needed: a bare `sideInset` would name this getter
    // itself, which does not convert to a number.
    static qreal sideInset() { return LiveActivityMetrics::sideInset; }
    static qreal tileLeadingPadding() { return LiveActivityMetrics::tileLeadingPadding; }
    static qreal tileCornerRadius() { return LiveActivityMetrics::tileCornerRadius; }
    static qreal noteSymbolSize() { return LiveActivityMetrics::noteSymbolSize; }
    static qreal meterWidth() { return LiveActivityMetrics::meterWidth; }
    static qreal meterTrailingPadding() { return LiveActivityMetrics::meterTrailingPadding; }
    // Stays an int, unlike the sizes around it, so a view can use it directly as a count.
    static int barCount() { return LiveActivityMetrics::barCount; }
    static qreal barWidth() { return LiveActivityMetrics::barWidth; }
    static qreal barLabelSpacing() { return LiveActivityMetrics::barLabelSpacing; }
    static qreal labelSize() { return LiveActivityMetrics::labelSize; }
    static qreal labelOpacity() { return LiveActivityMetrics::labelOpacity; }
    static QStringList labels()
    {
        QStringList list;
        // Keeps the meter's order. The list is as long as `LevelMeter::labels`, not `barCount`, so
        // a view that pairs labels with bars relies on the two agreeing.
        for (const auto label : LevelMeter::labels) {
            // The length is passed along because the text need not end in a null byte.
            list.append(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
        }
        return list;
    }
};

}  // namespace nolta
