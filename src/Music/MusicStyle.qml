pragma Singleton
import QtQml

// Every size, opacity, font, spring and timing of the music panel's views, in points and seconds:
// `MusicStyle.artworkSize`. The panel fills the music place of the opened content (OpenContent.qml);
// the scrub bar's sizes are ScrubBar's (`ScrubBarMetrics.barAreaHeight`). Colours are white at the given
// opacity on the black sheet; fonts are the system font at the given size.
QtObject {
    // Music layout: the cover, 16 apart from a column of title, scrub bar and controls. The column has 2 of
    // margin above and below; its gaps (at least 6 below the title, 4 below the scrub bar) take what is left.
    readonly property real rowSpacing: 16
    readonly property real artworkSize: 96
    readonly property real columnMargin: 2
    readonly property real titleGap: 6
    readonly property real scrubGap: 4

    // The cover: radius 16, a hairline of 0.5 in white 0.10 inside its edge, a shadow of black 0.5, blur
    // radius 8 (a Gaussian of σ 4), 4 down. Without a cover: white 0.08 with the note at 34 in white 0.35.
    readonly property real artworkRadius: 16
    readonly property real artworkHairlineWidth: 0.5
    readonly property real artworkHairlineOpacity: 0.10
    readonly property real artworkShadowOpacity: 0.5
    readonly property real artworkShadowSigma: 8 / 2.0
    readonly property real artworkShadowOffset: 4
    readonly property real placeholderOpacity: 0.08
    readonly property real noteSize: 34
    readonly property real noteOpacity: 0.35
    // The badge: the player's icon at 28 with a shadow of black 0.45, blur radius 4, 2 down, overhanging the
    // cover's bottom-right corner by 8 each way.
    readonly property real badgeSize: 28
    readonly property real badgeOverhang: 8
    readonly property real badgeShadowOpacity: 0.45
    readonly property real badgeShadowSigma: 4 / 2.0
    readonly property real badgeShadowOffset: 2
    // Paused, the cover shrinks to 0.9 with a spring of response 0.45 and damping 0.78; a new cover fades in
    // over 0.35 ease-in-out; pressed, it shrinks to 0.95.
    readonly property real pausedScale: 0.9
    readonly property real playingResponse: 0.45
    readonly property real playingDamping: 0.78
    readonly property real artworkFade: 0.35
    readonly property real artworkPressedScale: 0.95

    // Title and artist, 3 apart: 15 semibold with −0.2 letter spacing in white; 13 medium in white 0.55.
    // A new text cross-fades over 0.25 ease-in-out.
    readonly property real titleSpacing: 3
    readonly property real titleFontSize: 15
    readonly property real titleLetterSpacing: -0.2
    readonly property real subtitleFontSize: 13
    readonly property real subtitleOpacity: 0.55
    readonly property real titleFade: 0.25

    // Nothing playing: a square of white 0.07 with the note in white 0.30; a column 4 apart: the heading at
    // 15 semibold, the hint at 12 medium in white 0.5, and the button 6 further down.
    readonly property real emptyPlaceholderOpacity: 0.07
    readonly property real emptyNoteOpacity: 0.30
    readonly property real emptySpacing: 4
    readonly property real emptyHeadingFontSize: 15
    readonly property real emptyHintFontSize: 12
    readonly property real emptyHintOpacity: 0.5
    readonly property real emptyButtonGap: 6

    // Scrub bar: a track of white 0.16, a fill of white 1.0 while active and
    // 0.82 otherwise; the time row at 10 semibold in white 0.70 active and 0.42 otherwise. Active changes
    // move with a spring of response 0.28 and damping 1.
    readonly property real scrubTrackOpacity: 0.16
    readonly property real scrubActiveFillOpacity: 1.0
    readonly property real scrubIdleFillOpacity: 0.82
    readonly property real scrubTimeFontSize: 10
    readonly property real scrubActiveTimeOpacity: 0.70
    readonly property real scrubIdleTimeOpacity: 0.42
    readonly property real scrubResponse: 0.28
    readonly property real scrubDamping: 1.0

    // Transport controls, 18 apart: skip buttons 38 across with 18-point symbols, play/pause 46 across with a
    // 26-point symbol. A hovered button shows a circle of white 0.10, fading in and out over 0.15 ease-out;
    // pressed, it shrinks to 0.84.
    readonly property real controlSpacing: 18
    readonly property real skipDiameter: 38
    readonly property real skipSymbolSize: 18
    readonly property real playDiameter: 46
    readonly property real playSymbolSize: 26
    readonly property real controlHoverOpacity: 0.10
    readonly property real controlHoverFade: 0.15
    readonly property real controlPressedScale: 0.84

    // Symbols: a skip symbol dips 3 down (0.1 ease-out) and springs back (response 0.3, damping 0.5) on every
    // press; a play/pause symbol that changes is replaced down-up: the old one shrinks away (0.12 ease-out),
    // the new one grows in with a spring (response 0.3, damping 0.7).
    readonly property real bounceDrop: 3
    readonly property real bounceDown: 0.1
    readonly property real bounceResponse: 0.3
    readonly property real bounceDamping: 0.5
    readonly property real replaceOut: 0.12
    readonly property real replaceResponse: 0.3
    readonly property real replaceDamping: 0.7

    // The accent follows a new cover over 0.4 ease-in-out.
    readonly property real accentTransition: 0.4
}
