import QtQuick
import QtQuick.Shapes
import Nolta

// The notch's outline in this item's rectangle, as the core draws it: flares bending out into the top
// edge, a body inset by the top radius, and rounded bottom corners.
Shape {
    id: shape

    property real topRadius: NotchMetrics.closedTopRadius
    property real bottomRadius: NotchMetrics.closedBottomRadius
    property color fillColor: "black"
    property color strokeColor: "transparent"
    property real strokeWidth: 1

    readonly property NotchOutlinePath outline: NotchOutlinePath {
        width: shape.width
        height: shape.height
        topRadius: shape.topRadius
        bottomRadius: shape.bottomRadius
    }

    // Shapes are not antialiased without multisampling.
    layer.enabled: true
    layer.samples: 4
    layer.smooth: true

    ShapePath {
        fillColor: shape.fillColor
        strokeColor: shape.strokeColor
        strokeWidth: shape.strokeWidth
        capStyle: ShapePath.FlatCap
        joinStyle: ShapePath.MiterJoin
        miterLimit: 10

        PathSvg { path: shape.outline.svg }
    }
}
