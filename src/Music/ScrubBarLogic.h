#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace nolta {

// The scrub bar's arithmetic for its view: `ScrubBarLogic.frame(…)` in QML.
class ScrubBarLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // One redraw as a map: elapsed, fraction, barHeight, fillWidth, elapsedText, remainingText, enabled,
    // opacity and the duration it was drawn with. A negative `dragFraction` means no drag in progress.
    Q_INVOKABLE QVariantMap frame(double duration, double playbackElapsed, double dragFraction, bool hovering,
                                  double width) const;
    Q_INVOKABLE bool acceptsDrag(double duration) const;
    Q_INVOKABLE double fillWidth(double fraction, double barHeight, double width) const;
    Q_INVOKABLE double dragFraction(double x, double width) const;
    Q_INVOKABLE double seekTarget(double latestDuration, double dragFraction) const;
};

}  // namespace nolta
