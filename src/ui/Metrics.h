#pragma once

#include "Audio/LevelMeter.h"
#include "Music/ScrubBar.h"
#include "Notch/NotchMetrics.h"
#include "Shelf/ShelfMetrics.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// One value of the core as a constant of the views, in one line: its Q_PROPERTY and its getter.
#define NOLTA_CONSTANT(Type, name, ...)          \
    Q_PROPERTY(Type name READ name CONSTANT)     \
public:                                          \
    static Type name() { return (__VA_ARGS__); } \
                                                 \
private:

namespace nolta {

// The values that C++ reads as well as the views, as QML sees them: `Metrics.openTopRadius`. The views'
// own sizes live in the style singleton beside them (`NotchStyle`, `MusicStyle`, `ShelfStyle`, …); sizes
// that depend on the notch come with the model (`notch.openSize`).
class Metrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    NOLTA_CONSTANT(qreal, closedTopRadius, NotchMetrics::closedTopRadius)
    NOLTA_CONSTANT(qreal, closedBottomRadius, NotchMetrics::closedBottomRadius)
    NOLTA_CONSTANT(qreal, openTopRadius, NotchMetrics::openTopRadius)
    NOLTA_CONSTANT(qreal, openBottomRadius, NotchMetrics::openBottomRadius)
    NOLTA_CONSTANT(qreal, openBodyWidth, NotchMetrics::openBodyWidth)
    NOLTA_CONSTANT(qreal, openDepth, NotchMetrics::openDepth)
    NOLTA_CONSTANT(qreal, shadowSigma, NotchMetrics::shadowSigma)
    NOLTA_CONSTANT(qreal, shadowOffset, NotchMetrics::shadowOffset)
    NOLTA_CONSTANT(qreal, hairlineWidth, NotchMetrics::hairlineWidth)
    NOLTA_CONSTANT(qreal, hairlineOpacity, NotchMetrics::hairlineOpacity)
    NOLTA_CONSTANT(qreal, labelSize, NotchMetrics::labelSize)
    NOLTA_CONSTANT(qreal, labelOpacity, NotchMetrics::labelOpacity)
    NOLTA_CONSTANT(qreal, rowHeight, NotchMetrics::rowHeight)
    NOLTA_CONSTANT(qreal, litOpacity, NotchMetrics::litOpacity)

    NOLTA_CONSTANT(qreal, scrubBarAreaHeight, ScrubBar::barAreaHeight)
    NOLTA_CONSTANT(qreal, scrubRowSpacing, ScrubBar::rowSpacing)
    NOLTA_CONSTANT(qreal, scrubTimelineInterval, ScrubBar::timelineInterval)

    NOLTA_CONSTANT(qreal, shelfPictureSize, ShelfMetrics::pictureSize)
    NOLTA_CONSTANT(qreal, shelfPictureMargin, ShelfMetrics::pictureMargin)
    NOLTA_CONSTANT(qreal, shelfPlaceholderRadius, ShelfMetrics::placeholderRadius)
    NOLTA_CONSTANT(qreal, shelfPlaceholderOpacity, ShelfMetrics::placeholderOpacity)
    NOLTA_CONSTANT(qreal, shelfNameWidth, ShelfMetrics::nameWidth)
    NOLTA_CONSTANT(qreal, shelfNameSize, ShelfMetrics::nameSize)
    NOLTA_CONSTANT(int, shelfNameLines, ShelfMetrics::nameLines)

    NOLTA_CONSTANT(QStringList, levelLabels, qtStrings(LevelMeter::labels))

public:
    using QObject::QObject;

private:
    template <class Strings>
    static QStringList qtStrings(const Strings& strings)
    {
        QStringList list;
        for (const auto text : strings) {
            list.append(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        }
        return list;
    }
};

}  // namespace nolta
