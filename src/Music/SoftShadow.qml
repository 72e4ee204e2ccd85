import QtQuick
import Qt5Compat.GraphicalEffects

// `source` drawn over its shadow: black at `shadowOpacity`, a Gaussian blur of `sigma` points, `offset`
// points down. Cached: the shapes that cast it do not change.
DropShadow {
    property real sigma: 0
    property real shadowOpacity: 0
    property real offset: 0

    // The effect's Gaussian has a deviation of (radius + 1) / 3.3333 for a given radius.
    radius: sigma * 3.3333 - 1
    samples: 2 * Math.ceil(radius) + 1
    color: Qt.rgba(0, 0, 0, shadowOpacity)
    horizontalOffset: 0
    verticalOffset: offset
    transparentBorder: true
    cached: true
}
