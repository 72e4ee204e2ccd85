#pragma once

#include "Music/ScrubBar.h"
#include "Notch/NotchMetrics.h"

// Every size, opacity, font, spring and timing of the music panel, in points and seconds. Colours are
// white at the given opacity on the black sheet; fonts are the system font at the given size.
namespace nolta::MusicMetrics {

// The panel fills the music place of the opened content: 360 × 126.
inline constexpr double width = NotchMetrics::musicWidth;
inline constexpr double height = NotchMetrics::rowHeight;

// Music layout: the cover, 16 apart from a column of title, scrub bar and controls. The column has 2 of
// margin above and below; its gaps (at least 6 below the title, 4 below the scrub bar) take what is left.
inline constexpr double rowSpacing = 16;
inline constexpr double artworkSize = 96;
inline constexpr double columnWidth = width - artworkSize - rowSpacing;  // 248
inline constexpr double columnMargin = 2;
inline constexpr double titleGap = 6;
inline constexpr double scrubGap = 4;

// The cover: radius 16, a hairline of 0.5 in white 0.10 inside its edge, a shadow of black 0.5, blur
// radius 8 (a Gaussian of σ 4), 4 down. Without a cover: white 0.08 with the note at 34 in white 0.35.
inline constexpr double artworkRadius = 16;
inline constexpr double artworkHairlineWidth = 0.5;
inline constexpr double artworkHairlineOpacity = 0.10;
inline constexpr double artworkShadowOpacity = 0.5;
inline constexpr double artworkShadowSigma = 8 / 2.0;
inline constexpr double artworkShadowOffset = 4;
inline constexpr double placeholderOpacity = 0.08;
inline constexpr double noteSize = 34;
inline constexpr double noteOpacity = 0.35;
// The badge: the player's icon at 28 with a shadow of black 0.45, blur radius 4, 2 down, overhanging the
// cover's bottom-right corner by 8 each way.
inline constexpr double badgeSize = 28;
inline constexpr double badgeOverhang = 8;
inline constexpr double badgeShadowOpacity = 0.45;
inline constexpr double badgeShadowSigma = 4 / 2.0;
inline constexpr double badgeShadowOffset = 2;
// Paused, the cover shrinks to 0.9 with a spring of response 0.45 and damping 0.78; a new cover fades in
// over 0.35 ease-in-out; pressed, it shrinks to 0.95.
inline constexpr double pausedScale = 0.9;
inline constexpr double playingResponse = 0.45;
inline constexpr double playingDamping = 0.78;
inline constexpr double artworkFade = 0.35;
inline constexpr double artworkPressedScale = 0.95;

// Title and artist, 3 apart: 15 semibold with −0.2 letter spacing in white; 13 medium in white 0.55.
// A new text cross-fades over 0.25 ease-in-out.
inline constexpr double titleSpacing = 3;
inline constexpr double titleFontSize = 15;
inline constexpr double titleLetterSpacing = -0.2;
inline constexpr double subtitleFontSize = 13;
inline constexpr double subtitleOpacity = 0.55;
inline constexpr double titleFade = 0.25;

// Nothing playing: a square of white 0.07 with the note in white 0.30; a column 4 apart: the heading at
// 15 semibold, the hint at 12 medium in white 0.5, and the button 6 further down.
inline constexpr double emptyPlaceholderOpacity = 0.07;
inline constexpr double emptyNoteOpacity = 0.30;
inline constexpr double emptySpacing = 4;
inline constexpr double emptyHeadingFontSize = 15;
inline constexpr double emptyHintFontSize = 12;
inline constexpr double emptyHintOpacity = 0.5;
inline constexpr double emptyButtonGap = 6;

// Scrub bar (the arithmetic is ScrubBar's): a track of white 0.16, a fill of white 1.0 while active and
// 0.82 otherwise; the time row at 10 semibold in white 0.70 active and 0.42 otherwise. Active changes
// move with a spring of response 0.28 and damping 1.
inline constexpr double scrubBarAreaHeight = ScrubBar::barAreaHeight;
inline constexpr double scrubActiveBarHeight = ScrubBar::activeBarHeight;
inline constexpr double scrubIdleBarHeight = ScrubBar::idleBarHeight;
inline constexpr double scrubRowSpacing = ScrubBar::rowSpacing;
inline constexpr double scrubDisabledOpacity = ScrubBar::disabledOpacity;
inline constexpr double scrubTimelineInterval = ScrubBar::timelineInterval;
inline constexpr double scrubTrackOpacity = 0.16;
inline constexpr double scrubActiveFillOpacity = 1.0;
inline constexpr double scrubIdleFillOpacity = 0.82;
inline constexpr double scrubTimeFontSize = 10;
inline constexpr double scrubActiveTimeOpacity = 0.70;
inline constexpr double scrubIdleTimeOpacity = 0.42;
inline constexpr double scrubResponse = 0.28;
inline constexpr double scrubDamping = 1.0;

// Transport controls, 18 apart: skip buttons 38 across with 18-point symbols, play/pause 46 across with a
// 26-point symbol. A hovered button shows a circle of white 0.10, fading in and out over 0.15 ease-out;
// pressed, it shrinks to 0.84.
inline constexpr double controlSpacing = 18;
inline constexpr double skipDiameter = 38;
inline constexpr double skipSymbolSize = 18;
inline constexpr double playDiameter = 46;
inline constexpr double playSymbolSize = 26;
inline constexpr double controlHoverOpacity = 0.10;
inline constexpr double controlHoverFade = 0.15;
inline constexpr double controlPressedScale = 0.84;

// Symbols: a skip symbol dips 3 down (0.1 ease-out) and springs back (response 0.3, damping 0.5) on every
// press; a play/pause symbol that changes is replaced down-up: the old one shrinks away (0.12 ease-out),
// the new one grows in with a spring (response 0.3, damping 0.7).
inline constexpr double bounceDrop = 3;
inline constexpr double bounceDown = 0.1;
inline constexpr double bounceResponse = 0.3;
inline constexpr double bounceDamping = 0.5;
inline constexpr double replaceOut = 0.12;
inline constexpr double replaceResponse = 0.3;
inline constexpr double replaceDamping = 0.7;

// The accent follows a new cover over 0.4 ease-in-out.
inline constexpr double accentTransition = 0.4;

static_assert(columnWidth == 248);

}  // namespace nolta::MusicMetrics
