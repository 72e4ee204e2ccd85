import QtQuick
import Nolta

// The notch's outline in this item's rectangle, as the core draws it: flares bending out into the top
// edge, a body inset by the top radius, and rounded bottom corners; filled black unless told otherwise.
NotchShapeItem {
    topRadius: NotchMetrics.closedTopRadius
    bottomRadius: NotchMetrics.closedBottomRadius
}
