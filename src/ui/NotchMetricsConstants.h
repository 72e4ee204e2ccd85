/*
 * Gives QML read-only access to the constants of NotchMetrics through one singleton object. Each
 * property reads a static getter that returns the constant of the same name, so nothing is stored
 * here and the views use the same numbers as the C++ code. The properties are CONSTANT and have no
 * notify signal, so a binding that reads one isn't re-evaluated on its account.
 */
#pragma once

#include "Notch/NotchMetrics.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace nolta {

// The notch's sizes as the views read them: `NotchMetrics.openTopRadius` in QML. Sizes that depend on the
// notch come with the model (`notch.openSize`).
class NotchMetricsConstants : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(NotchMetrics)
    QML_SINGLETON
    Q_PROPERTY(qreal closedTopRadius READ closedTopRadius CONSTANT)
    Q_PROPERTY(qreal closedBottomRadius READ closedBottomRadius CONSTANT)
    Q_PROPERTY(qreal openTopRadius READ openTopRadius CONSTANT)
    Q_PROPERTY(qreal openBottomRadius READ openBottomRadius CONSTANT)
    Q_PROPERTY(qreal openBodyWidth READ openBodyWidth CONSTANT)
    Q_PROPERTY(qreal shadowOpacity READ shadowOpacity CONSTANT)
    Q_PROPERTY(qreal shadowSigma READ shadowSigma CONSTANT)
    Q_PROPERTY(qreal shadowOffset READ shadowOffset CONSTANT)
    Q_PROPERTY(qreal hairlineWidth READ hairlineWidth CONSTANT)
    Q_PROPERTY(qreal hairlineOpacity READ hairlineOpacity CONSTANT)
    Q_PROPERTY(qreal contentSideInset READ contentSideInset CONSTANT)
    Q_PROPERTY(qreal rowTopInset READ rowTopInset CONSTANT)
    Q_PROPERTY(qreal rowBottomInset READ rowBottomInset CONSTANT)
    Q_PROPERTY(qreal rowSpacing READ rowSpacing CONSTANT)
    Q_PROPERTY(qreal mirrorDiameter READ mirrorDiameter CONSTANT)
    Q_PROPERTY(qreal musicWidth READ musicWidth CONSTANT)
    Q_PROPERTY(qreal shelfWidth READ shelfWidth CONSTANT)
    Q_PROPERTY(qreal headerInset READ headerInset CONSTANT)
    Q_PROPERTY(qreal headerSpacing READ headerSpacing CONSTANT)

public:
    using QObject::QObject;

    // A new size needs both a getter here and a Q_PROPERTY line above; with the getter alone QML
    // reads undefined.
    static qreal closedTopRadius() { return NotchMetrics::closedTopRadius; }
    static qreal closedBottomRadius() { return NotchMetrics::closedBottomRadius; }
    // The two open radii are also what NotchShadow starts with, so a shadow whose radii are left
    // unset fits a shape bound to these.
    static qreal openTopRadius() { return NotchMetrics::openTopRadius; }
    static qreal openBottomRadius() { return NotchMetrics::openBottomRadius; }
    // Also the width in NotchModelFacade::openSizeOf(). The height there depends on the notch and
    // so can't be a constant here.
    static qreal openBodyWidth() { return NotchMetrics::openBodyWidth; }
    static qreal shadowOpacity() { return NotchMetrics::shadowOpacity; }
    // The initial blur of NotchShadow, whose margin is three times its blur: a larger value here
    // also widens the room around the shape.
    static qreal shadowSigma() { return NotchMetrics::shadowSigma; }
    static qreal shadowOffset() { return NotchMetrics::shadowOffset; }
    static qreal hairlineWidth() { return NotchMetrics::hairlineWidth; }
    static qreal hairlineOpacity() { return NotchMetrics::hairlineOpacity; }
    static qreal contentSideInset() { return NotchMetrics::contentSideInset; }
    static qreal rowTopInset() { return NotchMetrics::rowTopInset; }
    static qreal rowBottomInset() { return NotchMetrics::rowBottomInset; }
    static qreal rowSpacing() { return NotchMetrics::rowSpacing; }
    static qreal mirrorDiameter() { return NotchMetrics::mirrorDiameter; }
    static qreal musicWidth() { return NotchMetrics::musicWidth; }
    static qreal shelfWidth() { return NotchMetrics::shelfWidth; }
    static qreal headerInset() { return NotchMetrics::headerInset; }
    static qreal headerSpacing() { return NotchMetrics::headerSpacing; }
};

}  // namespace nolta
