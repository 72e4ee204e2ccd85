/*
 * Hands the mirror's core constants to QML as one singleton of read-only numbers. A property read
 * in a view goes through a static getter straight to the constant of the same name in the core's
 * `MirrorMetrics`, so a value is changed there and not here. A new value needs both a property and
 * a getter: without the property QML reads undefined, and without the getter the generated
 * meta-object code does not compile.
 */
#pragma once

#include "Mirror/MirrorMetrics.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace nolta {

// The mirror's sizes, opacities and motions as the views read them: `MirrorMetrics.rimWidth` in QML.
class MirrorMetricsConstants : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MirrorMetrics)
    QML_SINGLETON
    Q_PROPERTY(qreal discOpacity READ discOpacity CONSTANT)
    Q_PROPERTY(qreal pictureHiddenScale READ pictureHiddenScale CONSTANT)
    Q_PROPERTY(qreal pictureFadeDuration READ pictureFadeDuration CONSTANT)
    Q_PROPERTY(qreal rimWidth READ rimWidth CONSTANT)
    Q_PROPERTY(qreal rimOpacity READ rimOpacity CONSTANT)
    Q_PROPERTY(qreal rimLitOpacity READ rimLitOpacity CONSTANT)
    Q_PROPERTY(qreal startingSymbolSize READ startingSymbolSize CONSTANT)
    Q_PROPERTY(qreal startingSymbolOpacity READ startingSymbolOpacity CONSTANT)
    Q_PROPERTY(qreal unavailableSymbolSize READ unavailableSymbolSize CONSTANT)
    Q_PROPERTY(qreal unavailableSymbolOpacity READ unavailableSymbolOpacity CONSTANT)
    Q_PROPERTY(qreal permissionSymbolSize READ permissionSymbolSize CONSTANT)
    Q_PROPERTY(qreal permissionTextSize READ permissionTextSize CONSTANT)
    Q_PROPERTY(qreal permissionSpacing READ permissionSpacing CONSTANT)
    Q_PROPERTY(qreal permissionOpacity READ permissionOpacity CONSTANT)
    Q_PROPERTY(qreal permissionPressedScale READ permissionPressedScale CONSTANT)
    Q_PROPERTY(qreal toggleSize READ toggleSize CONSTANT)
    Q_PROPERTY(qreal toggleSymbolSize READ toggleSymbolSize CONSTANT)
    Q_PROPERTY(qreal toggleBackgroundOpacity READ toggleBackgroundOpacity CONSTANT)
    Q_PROPERTY(qreal toggleDrop READ toggleDrop CONSTANT)
    Q_PROPERTY(qreal toggleHiddenScale READ toggleHiddenScale CONSTANT)
    Q_PROPERTY(qreal togglePressedScale READ togglePressedScale CONSTANT)
    Q_PROPERTY(qreal symbolReplaceScale READ symbolReplaceScale CONSTANT)
    Q_PROPERTY(qreal tooltipDelay READ tooltipDelay CONSTANT)
    Q_PROPERTY(qreal ringLightResponse READ ringLightResponse CONSTANT)
    Q_PROPERTY(qreal hoverResponse READ hoverResponse CONSTANT)
    Q_PROPERTY(qreal dampingFraction READ dampingFraction CONSTANT)

public:
    using QObject::QObject;

    // Opacities pass through unclamped; QML items expect them between 0 and 1.
    static qreal discOpacity() { return MirrorMetrics::discOpacity; }
    static qreal pictureHiddenScale() { return MirrorMetrics::pictureHiddenScale; }
    // No unit is converted here. QML animations take their duration in whole milliseconds, so a
    // core value held in seconds, say 0.2, has to become 200 in the view.
    static qreal pictureFadeDuration() { return MirrorMetrics::pictureFadeDuration; }
    static qreal rimWidth() { return MirrorMetrics::rimWidth; }
    // The rim has two opacities but one `rimWidth`. Which opacity applies is for the view to
    // choose, as no state is known here.
    static qreal rimOpacity() { return MirrorMetrics::rimOpacity; }
    static qreal rimLitOpacity() { return MirrorMetrics::rimLitOpacity; }
    static qreal startingSymbolSize() { return MirrorMetrics::startingSymbolSize; }
    static qreal startingSymbolOpacity() { return MirrorMetrics::startingSymbolOpacity; }
    // Separate from the starting symbol's size and opacity, so either symbol can be tuned without
    // moving the other.
    static qreal unavailableSymbolSize() { return MirrorMetrics::unavailableSymbolSize; }
    static qreal unavailableSymbolOpacity() { return MirrorMetrics::unavailableSymbolOpacity; }
    static qreal permissionSymbolSize() { return MirrorMetrics::permissionSymbolSize; }
    static qreal permissionTextSize() { return MirrorMetrics::permissionTextSize; }
    static qreal permissionSpacing() { return MirrorMetrics::permissionSpacing; }
    // The permission group has this single opacity, with none of its own for the symbol or the
    // text.
    static qreal permissionOpacity() { return MirrorMetrics::permissionOpacity; }
    // QML scales are factors around 1, the natural size: 0.9 would draw a 100 wide item 90 wide
    // without changing its layout width.
    static qreal permissionPressedScale() { return MirrorMetrics::permissionPressedScale; }
    static qreal toggleSize() { return MirrorMetrics::toggleSize; }
    static qreal toggleSymbolSize() { return MirrorMetrics::toggleSymbolSize; }
    static qreal toggleBackgroundOpacity() { return MirrorMetrics::toggleBackgroundOpacity; }
    static qreal toggleDrop() { return MirrorMetrics::toggleDrop; }
    static qreal toggleHiddenScale() { return MirrorMetrics::toggleHiddenScale; }
    static qreal togglePressedScale() { return MirrorMetrics::togglePressedScale; }
    static qreal symbolReplaceScale() { return MirrorMetrics::symbolReplaceScale; }
    // Passed on in the core's unit, like the fade duration; a QML Timer's interval is in
    // milliseconds.
    static qreal tooltipDelay() { return MirrorMetrics::tooltipDelay; }
    static qreal ringLightResponse() { return MirrorMetrics::ringLightResponse; }
    static qreal hoverResponse() { return MirrorMetrics::hoverResponse; }
    // One damping value stands beside two responses, `ringLightResponse` and `hoverResponse`, so a
    // change here reaches each motion that a view builds with it.
    static qreal dampingFraction() { return MirrorMetrics::dampingFraction; }
};

}  // namespace nolta
