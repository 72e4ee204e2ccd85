#pragma once

// The sizes of the closed notch's live activity, in points; `nh` is the notch's height. The closed notch
// is nh + 4 wider on each side while it shows (NotchMetrics::liveActivityGap).
namespace nolta::LiveActivityMetrics {

// Artwork tile and meter are as high as the notch leaves them: nh − 12 (20 for a notch 32 high).
inline constexpr double sideInset = 12;
inline constexpr double side(double nh) { return nh - sideInset; }

// The artwork tile, 9 from the leading edge, corners of 5; without artwork the note symbol at 11 points.
inline constexpr double tileLeadingPadding = 9;
inline constexpr double tileCornerRadius = 5;
inline constexpr double noteSymbolSize = 11;

// The meter: 26 wide, 8 from the trailing edge, four equal columns of a 2.5-wide capsule above its label,
// 1.5 apart; labels at 5.5 points in the bars' colour at 0.55.
inline constexpr double meterWidth = 26;
inline constexpr double meterTrailingPadding = 8;
inline constexpr int barCount = 4;
inline constexpr double barWidth = 2.5;
inline constexpr double barLabelSpacing = 1.5;
inline constexpr double labelSize = 5.5;
inline constexpr double labelOpacity = 0.55;

// The meter redraws at most this often while music plays.
inline constexpr double maximumFrameRate = 60;

static_assert(side(32) == 20);

}  // namespace nolta::LiveActivityMetrics
