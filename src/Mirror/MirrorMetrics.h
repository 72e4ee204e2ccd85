#pragma once

// The mirror's sizes, opacities and motions, in points and seconds. Its diameter is the opened content's
// (NotchMetrics::mirrorDiameter).
namespace nolta::MirrorMetrics {

// The disc behind the picture: white 0.06.
inline constexpr double discOpacity = 0.06;
// The picture fades in while shrinking from 1.06 to 1 as the camera runs, ease-out over 0.35 s, and back.
inline constexpr double pictureHiddenScale = 1.06;
inline constexpr double pictureFadeDuration = 0.35;
// The rim: 1 point inside the circle, white 0.1, brighter while the ring light is on.
inline constexpr double rimWidth = 1;
inline constexpr double rimOpacity = 0.1;
inline constexpr double rimLitOpacity = 0.5;

// While the camera starts: the person symbol, 30 points, white 0.3. No camera: the warning, 22, white 0.4.
inline constexpr double startingSymbolSize = 30;
inline constexpr double startingSymbolOpacity = 0.3;
inline constexpr double unavailableSymbolSize = 22;
inline constexpr double unavailableSymbolOpacity = 0.4;

// Access refused: the whole circle is a button with the symbol (20) over two lines of text (11), 6 apart,
// white 0.7; pressed it shrinks to 0.95.
inline constexpr double permissionSymbolSize = 20;
inline constexpr double permissionTextSize = 11;
inline constexpr double permissionSpacing = 6;
inline constexpr double permissionOpacity = 0.7;
inline constexpr double permissionPressedScale = 0.95;

// The ring-light toggle: a bulb of 11 points on a 26-point circle of black 0.55, on the mirror's lower edge
// (its bottom 4 below the mirror's), growing in from 0.6; pressed it shrinks to 0.88.
inline constexpr double toggleSize = 26;
inline constexpr double toggleSymbolSize = 11;
inline constexpr double toggleBackgroundOpacity = 0.55;
inline constexpr double toggleDrop = 4;
inline constexpr double toggleHiddenScale = 0.6;
inline constexpr double togglePressedScale = 0.88;
// Switching the ring light replaces the bulb: the old one shrinks to this while fading, the new one grows from it.
inline constexpr double symbolReplaceScale = 0.6;
// The toggle's help text appears after the pointer rests on it this long.
inline constexpr double tooltipDelay = 0.7;

// Springs (damping fraction 1): the ring light's changes, and the pointer's coming and going.
inline constexpr double ringLightResponse = 0.3;
inline constexpr double hoverResponse = 0.25;
inline constexpr double dampingFraction = 1;

}  // namespace nolta::MirrorMetrics
