pragma Singleton
import QtQuick

// The sizes and colours of the closed notch's volume, brightness and power activities, in points. They take
// the live activity's places: the symbol where the cover's tile is (nh − 12 square, 9 from the leading
// edge, LiveActivityStyle), the bar or the percentage where the meter is (26 wide, 8 from the trailing edge).
QtObject {
    // The bar: 4 high, a capsule; its track white at 0.22, its fill white, tinted orange above 100 %.
    readonly property real barHeight: 4
    readonly property color trackColor: Qt.rgba(1, 1, 1, 0.22)
    readonly property color fillColor: "white"
    readonly property color overdrivenColor: "#ff9f0a"

    readonly property color symbolColor: "white"

    // The battery's body inside its outline (battery.svg: x 3.5 … 18.5, y 8.5 … 15.5 of 24), filled to the
    // charge: green on the charger, white on the battery; the bolt over it while charging.
    readonly property real chargeLeft: 3.5 / 24
    readonly property real chargeTop: 8.5 / 24
    readonly property real chargeWidth: 15 / 24
    readonly property real chargeHeight: 7 / 24
    readonly property color chargingColor: "#30d158"
    readonly property color batteryColor: "white"

    // The percentage in the meter's labels' font (bold), 9 points, right-aligned in the meter's place.
    readonly property real percentSize: 9
}
