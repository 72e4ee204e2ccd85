import QtQuick
import QtQuick.Shapes

// The notch's outline in this item's rectangle: flares bending out into the top edge, a body inset by the
// top radius, and bottom corners whose control points sit 0.38 of the radius from the corner.
Shape {
    id: shape

    property real topRadius: 6
    property real bottomRadius: 10
    property color fillColor: "black"
    property color strokeColor: "transparent"
    property real strokeWidth: 1

    readonly property real t: Math.max(0, Math.min(0.25 * width, topRadius))
    readonly property real b: Math.max(0, Math.min((width - 2 * t) * 0.5, bottomRadius, height - t))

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

        startX: 0
        startY: 0
        PathQuad { x: shape.t; y: shape.t; controlX: shape.t; controlY: 0 }
        PathLine { x: shape.t; y: shape.height - shape.b }
        PathCubic {
            x: shape.t + shape.b; y: shape.height
            control1X: shape.t; control1Y: shape.height - 0.38 * shape.b
            control2X: shape.t + 0.38 * shape.b; control2Y: shape.height
        }
        PathLine { x: shape.width - shape.t - shape.b; y: shape.height }
        PathCubic {
            x: shape.width - shape.t; y: shape.height - shape.b
            control1X: shape.width - shape.t - 0.38 * shape.b; control1Y: shape.height
            control2X: shape.width - shape.t; control2Y: shape.height - 0.38 * shape.b
        }
        PathLine { x: shape.width - shape.t; y: shape.t }
        PathQuad { x: shape.width; y: 0; controlX: shape.width - shape.t; controlY: 0 }
        PathLine { x: 0; y: 0 }
    }
}
