pragma Singleton
import QtQml

// The sizes of the closed notch's live activity, in points: `LiveActivityStyle.barWidth`. The closed notch is
// nh + 4 wider on each side while it shows (NotchMetrics::liveActivityGap); the bars' labels are the level
// meter's (`LevelMeterMetrics.labels`), one bar each.
QtObject {
    // Artwork tile and meter are as high as the notch leaves them: nh − 12 (20 for a notch 32 high).
    readonly property real sideInset: 12

    // The artwork tile, 9 from the leading edge, corners of 5; without artwork the note symbol at 11 points.
    readonly property real tileLeadingPadding: 9
    readonly property real tileCornerRadius: 5
    readonly property real noteSymbolSize: 11

    // The meter: 26 wide, 8 from the trailing edge, equal columns of a 2.5-wide capsule above its label, 1.5
    // apart; labels at 5.5 points in the bars' colour at 0.55.
    readonly property real meterWidth: 26
    readonly property real meterTrailingPadding: 8
    readonly property real barWidth: 2.5
    readonly property real barLabelSpacing: 1.5
    readonly property real labelSize: 5.5
    readonly property real labelOpacity: 0.55
}
