/*
 * Makes the music panel's core constants readable in QML under the core's own name,
 * `MusicMetrics`. The C++ class carries a different name so that `MusicMetrics::` inside it still
 * means the core's constants. Each property is read through a static getter that returns the
 * constant of the same name as a qreal, without scaling, clamping or rounding. The getters touch
 * no object state, so their order does not matter and C++ code can call them without an instance.
 * As the properties are CONSTANT, no signal would tell a view about a value that changed at run
 * time.
 */
#pragma once

#include "Music/MusicMetrics.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace nolta {

// The music panel's sizes, opacities, fonts and timings as the views read them: `MusicMetrics.artworkSize`.
class MusicMetricsConstants : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MusicMetrics)
    QML_SINGLETON
    Q_PROPERTY(qreal width READ width CONSTANT)
    Q_PROPERTY(qreal height READ height CONSTANT)
    Q_PROPERTY(qreal rowSpacing READ rowSpacing CONSTANT)
    Q_PROPERTY(qreal artworkSize READ artworkSize CONSTANT)
    Q_PROPERTY(qreal columnWidth READ columnWidth CONSTANT)
    Q_PROPERTY(qreal columnMargin READ columnMargin CONSTANT)
    Q_PROPERTY(qreal titleGap READ titleGap CONSTANT)
    Q_PROPERTY(qreal scrubGap READ scrubGap CONSTANT)
    Q_PROPERTY(qreal artworkRadius READ artworkRadius CONSTANT)
    Q_PROPERTY(qreal artworkHairlineWidth READ artworkHairlineWidth CONSTANT)
    Q_PROPERTY(qreal artworkHairlineOpacity READ artworkHairlineOpacity CONSTANT)
    Q_PROPERTY(qreal artworkShadowOpacity READ artworkShadowOpacity CONSTANT)
    Q_PROPERTY(qreal artworkShadowSigma READ artworkShadowSigma CONSTANT)
    Q_PROPERTY(qreal artworkShadowOffset READ artworkShadowOffset CONSTANT)
    Q_PROPERTY(qreal placeholderOpacity READ placeholderOpacity CONSTANT)
    Q_PROPERTY(qreal noteSize READ noteSize CONSTANT)
    Q_PROPERTY(qreal noteOpacity READ noteOpacity CONSTANT)
    Q_PROPERTY(qreal badgeSize READ badgeSize CONSTANT)
    Q_PROPERTY(qreal badgeOverhang READ badgeOverhang CONSTANT)
    Q_PROPERTY(qreal badgeShadowOpacity READ badgeShadowOpacity CONSTANT)
    Q_PROPERTY(qreal badgeShadowSigma READ badgeShadowSigma CONSTANT)
    Q_PROPERTY(qreal badgeShadowOffset READ badgeShadowOffset CONSTANT)
    Q_PROPERTY(qreal pausedScale READ pausedScale CONSTANT)
    Q_PROPERTY(qreal playingResponse READ playingResponse CONSTANT)
    Q_PROPERTY(qreal playingDamping READ playingDamping CONSTANT)
    Q_PROPERTY(qreal artworkFade READ artworkFade CONSTANT)
    Q_PROPERTY(qreal artworkPressedScale READ artworkPressedScale CONSTANT)
    Q_PROPERTY(qreal titleSpacing READ titleSpacing CONSTANT)
    Q_PROPERTY(qreal titleFontSize READ titleFontSize CONSTANT)
    Q_PROPERTY(qreal titleLetterSpacing READ titleLetterSpacing CONSTANT)
    Q_PROPERTY(qreal subtitleFontSize READ subtitleFontSize CONSTANT)
    Q_PROPERTY(qreal subtitleOpacity READ subtitleOpacity CONSTANT)
    Q_PROPERTY(qreal titleFade READ titleFade CONSTANT)
    Q_PROPERTY(qreal emptyPlaceholderOpacity READ emptyPlaceholderOpacity CONSTANT)
    Q_PROPERTY(qreal emptyNoteOpacity READ emptyNoteOpacity CONSTANT)
    Q_PROPERTY(qreal emptySpacing READ emptySpacing CONSTANT)
    Q_PROPERTY(qreal emptyHeadingFontSize READ emptyHeadingFontSize CONSTANT)
    Q_PROPERTY(qreal emptyHintFontSize READ emptyHintFontSize CONSTANT)
    Q_PROPERTY(qreal emptyHintOpacity READ emptyHintOpacity CONSTANT)
    Q_PROPERTY(qreal emptyButtonGap READ emptyButtonGap CONSTANT)
    Q_PROPERTY(qreal scrubBarAreaHeight READ scrubBarAreaHeight CONSTANT)
    Q_PROPERTY(qreal scrubActiveBarHeight READ scrubActiveBarHeight CONSTANT)
    Q_PROPERTY(qreal scrubIdleBarHeight READ scrubIdleBarHeight CONSTANT)
    Q_PROPERTY(qreal scrubRowSpacing READ scrubRowSpacing CONSTANT)
    Q_PROPERTY(qreal scrubDisabledOpacity READ scrubDisabledOpacity CONSTANT)
    Q_PROPERTY(qreal scrubTimelineInterval READ scrubTimelineInterval CONSTANT)
    Q_PROPERTY(qreal scrubTrackOpacity READ scrubTrackOpacity CONSTANT)
    Q_PROPERTY(qreal scrubActiveFillOpacity READ scrubActiveFillOpacity CONSTANT)
    Q_PROPERTY(qreal scrubIdleFillOpacity READ scrubIdleFillOpacity CONSTANT)
    Q_PROPERTY(qreal scrubTimeFontSize READ scrubTimeFontSize CONSTANT)
    Q_PROPERTY(qreal scrubActiveTimeOpacity READ scrubActiveTimeOpacity CONSTANT)
    Q_PROPERTY(qreal scrubIdleTimeOpacity READ scrubIdleTimeOpacity CONSTANT)
    Q_PROPERTY(qreal scrubResponse READ scrubResponse CONSTANT)
    Q_PROPERTY(qreal scrubDamping READ scrubDamping CONSTANT)
    Q_PROPERTY(qreal controlSpacing READ controlSpacing CONSTANT)
    Q_PROPERTY(qreal skipDiameter READ skipDiameter CONSTANT)
    Q_PROPERTY(qreal skipSymbolSize READ skipSymbolSize CONSTANT)
    Q_PROPERTY(qreal playDiameter READ playDiameter CONSTANT)
    Q_PROPERTY(qreal playSymbolSize READ playSymbolSize CONSTANT)
    Q_PROPERTY(qreal controlHoverOpacity READ controlHoverOpacity CONSTANT)
    Q_PROPERTY(qreal controlHoverFade READ controlHoverFade CONSTANT)
    Q_PROPERTY(qreal controlPressedScale READ controlPressedScale CONSTANT)
    Q_PROPERTY(qreal bounceDrop READ bounceDrop CONSTANT)
    Q_PROPERTY(qreal bounceDown READ bounceDown CONSTANT)
    Q_PROPERTY(qreal bounceResponse READ bounceResponse CONSTANT)
    Q_PROPERTY(qreal bounceDamping READ bounceDamping CONSTANT)
    Q_PROPERTY(qreal replaceOut READ replaceOut CONSTANT)
    Q_PROPERTY(qreal replaceResponse READ replaceResponse CONSTANT)
    Q_PROPERTY(qreal replaceDamping READ replaceDamping CONSTANT)
    Q_PROPERTY(qreal accentTransition READ accentTransition CONSTANT)

public:
    using QObject::QObject;

    // The qualified name matters in each getter: inside this class a bare `width` finds the
    // function and not the core constant, and the return would not compile.
    static qreal width() { return MusicMetrics::width; }
    static qreal height() { return MusicMetrics::height; }
    static qreal rowSpacing() { return MusicMetrics::rowSpacing; }
    static qreal artworkSize() { return MusicMetrics::artworkSize; }
    static qreal columnWidth() { return MusicMetrics::columnWidth; }
    // Margin, width and the gaps are handed over one by one. No sum is checked against the panel's
    // `width` or `height`, so whoever changes one of them in the core has to see that the row
    // still adds up.
    static qreal columnMargin() { return MusicMetrics::columnMargin; }
    static qreal titleGap() { return MusicMetrics::titleGap; }
    static qreal scrubGap() { return MusicMetrics::scrubGap; }
    static qreal artworkRadius() { return MusicMetrics::artworkRadius; }
    // Width and opacity of the hairline are independent: an opacity of 0 hides it while its width
    // stays available to the layout.
    static qreal artworkHairlineWidth() { return MusicMetrics::artworkHairlineWidth; }
    static qreal artworkHairlineOpacity() { return MusicMetrics::artworkHairlineOpacity; }
    // The artwork's shadow is described by opacity, sigma and offset together, and the badge has
    // its own three further down. Changing one set leaves the other as it is.
    static qreal artworkShadowOpacity() { return MusicMetrics::artworkShadowOpacity; }
    // A sigma is the standard deviation of a Gaussian blur, not a radius. An effect that takes a
    // radius or a share of a maximum blur needs it converted in the view.
    static qreal artworkShadowSigma() { return MusicMetrics::artworkShadowSigma; }
    static qreal artworkShadowOffset() { return MusicMetrics::artworkShadowOffset; }
    static qreal placeholderOpacity() { return MusicMetrics::placeholderOpacity; }
    static qreal noteSize() { return MusicMetrics::noteSize; }
    static qreal noteOpacity() { return MusicMetrics::noteOpacity; }
    static qreal badgeSize() { return MusicMetrics::badgeSize; }
    // Returned with its sign as the core holds it; the direction in which the badge is moved is
    // decided by the view that uses it.
    static qreal badgeOverhang() { return MusicMetrics::badgeOverhang; }
    static qreal badgeShadowOpacity() { return MusicMetrics::badgeShadowOpacity; }
    static qreal badgeShadowSigma() { return MusicMetrics::badgeShadowSigma; }
    static qreal badgeShadowOffset() { return MusicMetrics::badgeShadowOffset; }
    // There is no matching scale for the playing state here, so a view has to supply the other end
    // of the change itself; 1 is an item's natural size in QML.
    static qreal pausedScale() { return MusicMetrics::pausedScale; }
    // Response and damping are plain numbers that belong together. No animation is built from them
    // here, so a view must pass both to the same motion.
    static qreal playingResponse() { return MusicMetrics::playingResponse; }
    static qreal playingDamping() { return MusicMetrics::playingDamping; }
    // Handed on in the core's unit. A QML animation's duration is an int in milliseconds: a core
    // value of 0.25 seconds bound to it directly would lose its fraction, while 0.25 times 1000
    // gives the 250 it needs.
    static qreal artworkFade() { return MusicMetrics::artworkFade; }
    static qreal artworkPressedScale() { return MusicMetrics::artworkPressedScale; }
    static qreal titleSpacing() { return MusicMetrics::titleSpacing; }
    // QML's `font.pixelSize` is an int, so a fractional size bound to it cannot keep its fraction.
    // The same holds for the other font sizes in this class.
    static qreal titleFontSize() { return MusicMetrics::titleFontSize; }
    // Added between letters by QML's `font.letterSpacing`, which accepts fractions and negative
    // values; neither is altered on the way.
    static qreal titleLetterSpacing() { return MusicMetrics::titleLetterSpacing; }
    static qreal subtitleFontSize() { return MusicMetrics::subtitleFontSize; }
    static qreal subtitleOpacity() { return MusicMetrics::subtitleOpacity; }
    static qreal titleFade() { return MusicMetrics::titleFade; }
    // The empty state has its own placeholder and note opacities, apart from `placeholderOpacity`
    // and `noteOpacity`. It has no note size of its own, so `noteSize` is the one value offered
    // for both states.
    static qreal emptyPlaceholderOpacity() { return MusicMetrics::emptyPlaceholderOpacity; }
    static qreal emptyNoteOpacity() { return MusicMetrics::emptyNoteOpacity; }
    static qreal emptySpacing() { return MusicMetrics::emptySpacing; }
    static qreal emptyHeadingFontSize() { return MusicMetrics::emptyHeadingFontSize; }
    static qreal emptyHintFontSize() { return MusicMetrics::emptyHintFontSize; }
    static qreal emptyHintOpacity() { return MusicMetrics::emptyHintOpacity; }
    static qreal emptyButtonGap() { return MusicMetrics::emptyButtonGap; }
    static qreal scrubBarAreaHeight() { return MusicMetrics::scrubBarAreaHeight; }
    // Bar height, fill opacity and time opacity each come as an active and an idle value. The
    // choice between them is the view's; one that switches only some of the pairs shows a mixed
    // state.
    static qreal scrubActiveBarHeight() { return MusicMetrics::scrubActiveBarHeight; }
    static qreal scrubIdleBarHeight() { return MusicMetrics::scrubIdleBarHeight; }
    static qreal scrubRowSpacing() { return MusicMetrics::scrubRowSpacing; }
    static qreal scrubDisabledOpacity() { return MusicMetrics::scrubDisabledOpacity; }
    // A QML Timer counts its interval in whole milliseconds, so the core's unit has to be
    // accounted for before it is used there.
    static qreal scrubTimelineInterval() { return MusicMetrics::scrubTimelineInterval; }
    // The track has a single opacity, without an active and idle pair, as does the time's font
    // size.
    static qreal scrubTrackOpacity() { return MusicMetrics::scrubTrackOpacity; }
    static qreal scrubActiveFillOpacity() { return MusicMetrics::scrubActiveFillOpacity; }
    static qreal scrubIdleFillOpacity() { return MusicMetrics::scrubIdleFillOpacity; }
    static qreal scrubTimeFontSize() { return MusicMetrics::scrubTimeFontSize; }
    static qreal scrubActiveTimeOpacity() { return MusicMetrics::scrubActiveTimeOpacity; }
    static qreal scrubIdleTimeOpacity() { return MusicMetrics::scrubIdleTimeOpacity; }
    static qreal scrubResponse() { return MusicMetrics::scrubResponse; }
    static qreal scrubDamping() { return MusicMetrics::scrubDamping; }
    static qreal controlSpacing() { return MusicMetrics::controlSpacing; }
    // Skip and play have separate diameters and symbol sizes, while the hover and pressed values
    // below exist once and carry no distinction between the two.
    static qreal skipDiameter() { return MusicMetrics::skipDiameter; }
    static qreal skipSymbolSize() { return MusicMetrics::skipSymbolSize; }
    static qreal playDiameter() { return MusicMetrics::playDiameter; }
    static qreal playSymbolSize() { return MusicMetrics::playSymbolSize; }
    static qreal controlHoverOpacity() { return MusicMetrics::controlHoverOpacity; }
    static qreal controlHoverFade() { return MusicMetrics::controlHoverFade; }
    static qreal controlPressedScale() { return MusicMetrics::controlPressedScale; }
    // `bounceDrop` and `bounceDown` are two separate values despite their similar names; swapping
    // them in a view would still compile and run, as both are qreal.
    static qreal bounceDrop() { return MusicMetrics::bounceDrop; }
    static qreal bounceDown() { return MusicMetrics::bounceDown; }
    static qreal bounceResponse() { return MusicMetrics::bounceResponse; }
    static qreal bounceDamping() { return MusicMetrics::bounceDamping; }
    // `replaceOut` has no response or damping of its own; those two follow as separate values, and
    // the order in which the parts play is set by the view.
    static qreal replaceOut() { return MusicMetrics::replaceOut; }
    static qreal replaceResponse() { return MusicMetrics::replaceResponse; }
    static qreal replaceDamping() { return MusicMetrics::replaceDamping; }
    // A value added after this one needs its Q_PROPERTY above too. A getter alone can be called
    // from C++, but QML would read undefined for it.
    static qreal accentTransition() { return MusicMetrics::accentTransition; }
};

}  // namespace nolta
