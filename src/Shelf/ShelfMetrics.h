#pragma once

// The shelf's sizes that its pictures and tile names are made with in C++, in points. The views' own sizes
// live in ShelfStyle.qml.
namespace nolta::ShelfMetrics {

// A tile's picture, and its stand-in until one arrives.
inline constexpr double pictureSize = 44;
inline constexpr double placeholderRadius = 8;
inline constexpr double placeholderOpacity = 0.06;
// The picture's shadow: black 0.35, blur radius 4 (a Gaussian of σ 2), 2 down. The shadow is drawn into the
// picture, which is grown by `pictureMargin` on every side to hold it: 3 σ of blur plus the offset.
inline constexpr double shadowOpacity = 0.35;
inline constexpr double shadowSigma = 4 / 2.0;
inline constexpr double shadowOffset = 2;
inline constexpr double pictureMargin = 3 * shadowSigma + shadowOffset;  // 8

// The name under the picture, cut in the middle to fit two lines of this width.
inline constexpr double nameWidth = 64;
inline constexpr double nameSize = 11;
inline constexpr int nameLines = 2;

static_assert(pictureMargin == 8);

}  // namespace nolta::ShelfMetrics
