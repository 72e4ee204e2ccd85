#pragma once

#include "ui/QmlConstants.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The sheet's own look that its menus and buttons take too: a hairline of 1 point of white 0.08 around the
// sheet; labels in the system font at size 11, white 0.85, on rows 22 high; a lit row filled with white 0.12.
namespace nolta::SheetLook {

inline constexpr double hairlineWidth = 1;
inline constexpr double hairlineOpacity = 0.08;
inline constexpr double labelSize = 11;
inline constexpr double labelOpacity = 0.85;
inline constexpr double rowHeight = 22;
inline constexpr double litOpacity = 0.12;

}  // namespace nolta::SheetLook

namespace nolta {

// The sheet's look as QML reads it: `SheetLook.labelSize`.
class QmlSheetLook : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SheetLook)
    QML_SINGLETON

    NOLTA_CONSTANT(qreal, hairlineWidth, SheetLook::hairlineWidth)
    NOLTA_CONSTANT(qreal, hairlineOpacity, SheetLook::hairlineOpacity)
    NOLTA_CONSTANT(qreal, labelSize, SheetLook::labelSize)
    NOLTA_CONSTANT(qreal, labelOpacity, SheetLook::labelOpacity)
    NOLTA_CONSTANT(qreal, rowHeight, SheetLook::rowHeight)
    NOLTA_CONSTANT(qreal, litOpacity, SheetLook::litOpacity)

public:
    using QObject::QObject;
};

}  // namespace nolta
