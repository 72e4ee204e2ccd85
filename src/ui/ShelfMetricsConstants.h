/*
 * Passes the constants of ShelfMetrics on to QML, so that the views and the C++ drawing code take
 * their sizes from one place. Each property reads through a static getter that returns the
 * constant of the same name, and the two invokable functions compute positions that depend on an
 * argument. Nothing is stored here. A new size needs the constant, a getter and a Q_PROPERTY line;
 * without the last, QML can't see it. The properties are CONSTANT, so bindings read them without
 * watching for changes, and a value that varied at run time would leave the views out of date.
 */
#pragma once

#include "Shelf/ShelfMetrics.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace nolta {

// The shelf's sizes as the views read them: `ShelfMetrics.tileWidth` in QML.
class ShelfMetricsConstants : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ShelfMetrics)
    QML_SINGLETON
    Q_PROPERTY(qreal width READ width CONSTANT)
    Q_PROPERTY(qreal height READ height CONSTANT)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius CONSTANT)
    Q_PROPERTY(qreal fillOpacity READ fillOpacity CONSTANT)
    Q_PROPERTY(qreal targetedFillOpacity READ targetedFillOpacity CONSTANT)
    Q_PROPERTY(qreal borderWidth READ borderWidth CONSTANT)
    Q_PROPERTY(qreal dashLength READ dashLength CONSTANT)
    Q_PROPERTY(qreal targetedBorderOpacity READ targetedBorderOpacity CONSTANT)
    Q_PROPERTY(qreal emptyBorderOpacity READ emptyBorderOpacity CONSTANT)
    Q_PROPERTY(qreal filledBorderOpacity READ filledBorderOpacity CONSTANT)
    Q_PROPERTY(qreal targetedScale READ targetedScale CONSTANT)
    Q_PROPERTY(qreal promptSpacing READ promptSpacing CONSTANT)
    Q_PROPERTY(qreal promptSymbolSize READ promptSymbolSize CONSTANT)
    Q_PROPERTY(qreal promptTextSize READ promptTextSize CONSTANT)
    Q_PROPERTY(qreal promptOpacity READ promptOpacity CONSTANT)
    Q_PROPERTY(qreal targetedPromptOpacity READ targetedPromptOpacity CONSTANT)
    Q_PROPERTY(qreal tileSpacing READ tileSpacing CONSTANT)
    Q_PROPERTY(qreal rowMargin READ rowMargin CONSTANT)
    Q_PROPERTY(qreal tileEnterScale READ tileEnterScale CONSTANT)
    Q_PROPERTY(qreal itemsResponse READ itemsResponse CONSTANT)
    Q_PROPERTY(qreal itemsDampingFraction READ itemsDampingFraction CONSTANT)
    Q_PROPERTY(qreal targetedDuration READ targetedDuration CONSTANT)
    Q_PROPERTY(qreal pictureSize READ pictureSize CONSTANT)
    Q_PROPERTY(qreal columnSpacing READ columnSpacing CONSTANT)
    Q_PROPERTY(qreal nameWidth READ nameWidth CONSTANT)
    Q_PROPERTY(qreal nameHeight READ nameHeight CONSTANT)
    Q_PROPERTY(qreal nameSize READ nameSize CONSTANT)
    Q_PROPERTY(qreal nameOpacity READ nameOpacity CONSTANT)
    Q_PROPERTY(qreal nameLines READ nameLines CONSTANT)
    Q_PROPERTY(qreal tileVerticalPadding READ tileVerticalPadding CONSTANT)
    Q_PROPERTY(qreal tileHorizontalPadding READ tileHorizontalPadding CONSTANT)
    Q_PROPERTY(qreal tileWidth READ tileWidth CONSTANT)
    Q_PROPERTY(qreal tileHeight READ tileHeight CONSTANT)
    Q_PROPERTY(qreal tileStride READ tileStride CONSTANT)
    Q_PROPERTY(qreal tileCornerRadius READ tileCornerRadius CONSTANT)
    Q_PROPERTY(qreal hoverOpacity READ hoverOpacity CONSTANT)
    Q_PROPERTY(qreal hoverResponse READ hoverResponse CONSTANT)
    Q_PROPERTY(qreal hoverDampingFraction READ hoverDampingFraction CONSTANT)
    Q_PROPERTY(qreal placeholderRadius READ placeholderRadius CONSTANT)
    Q_PROPERTY(qreal placeholderOpacity READ placeholderOpacity CONSTANT)
    Q_PROPERTY(qreal pictureMargin READ pictureMargin CONSTANT)
    Q_PROPERTY(qreal removeSymbolSize READ removeSymbolSize CONSTANT)
    Q_PROPERTY(qreal removeOffset READ removeOffset CONSTANT)
    Q_PROPERTY(qreal removePressedScale READ removePressedScale CONSTANT)
    Q_PROPERTY(qreal removeEnterScale READ removeEnterScale CONSTANT)
    Q_PROPERTY(qreal removeDiscOpacity READ removeDiscOpacity CONSTANT)

public:
    using QObject::QObject;

    // The `ShelfMetrics::` prefix is needed in all these getters: inside this class the bare name
    // would mean the getter itself, not the constant. Being static, they can be called from C++
    // without an object, and the property system can still use them as READ functions.
    static qreal width() { return ShelfMetrics::width; }
    static qreal height() { return ShelfMetrics::height; }
    static qreal cornerRadius() { return ShelfMetrics::cornerRadius; }
    static qreal fillOpacity() { return ShelfMetrics::fillOpacity; }
    static qreal targetedFillOpacity() { return ShelfMetrics::targetedFillOpacity; }
    static qreal borderWidth() { return ShelfMetrics::borderWidth; }
    static qreal dashLength() { return ShelfMetrics::dashLength; }
    static qreal targetedBorderOpacity() { return ShelfMetrics::targetedBorderOpacity; }
    static qreal emptyBorderOpacity() { return ShelfMetrics::emptyBorderOpacity; }
    static qreal filledBorderOpacity() { return ShelfMetrics::filledBorderOpacity; }
    static qreal targetedScale() { return ShelfMetrics::targetedScale; }
    static qreal promptSpacing() { return ShelfMetrics::promptSpacing; }
    static qreal promptSymbolSize() { return ShelfMetrics::promptSymbolSize; }
    static qreal promptTextSize() { return ShelfMetrics::promptTextSize; }
    static qreal promptOpacity() { return ShelfMetrics::promptOpacity; }
    static qreal targetedPromptOpacity() { return ShelfMetrics::targetedPromptOpacity; }
    static qreal tileSpacing() { return ShelfMetrics::tileSpacing; }
    static qreal rowMargin() { return ShelfMetrics::rowMargin; }
    static qreal tileEnterScale() { return ShelfMetrics::tileEnterScale; }
    static qreal itemsResponse() { return ShelfMetrics::itemsResponse; }
    static qreal itemsDampingFraction() { return ShelfMetrics::itemsDampingFraction; }
    static qreal targetedDuration() { return ShelfMetrics::targetedDuration; }
    // Together with pictureMargin this fixes the canvas ShelfPictures draws on: the frame plus the
    // margin on both sides. With a frame of 48 and a margin of 6 that would be 60 points, and a
    // view should ask for the picture at that size times its pixel ratio.
    static qreal pictureSize() { return ShelfMetrics::pictureSize; }
    static qreal columnSpacing() { return ShelfMetrics::columnSpacing; }
    // ShelfTiles shortens names to this width and to nameLines lines, so a view that lays the text
    // out differently would cut or wrap names that were already made to fit.
    static qreal nameWidth() { return ShelfMetrics::nameWidth; }
    static qreal nameHeight() { return ShelfMetrics::nameHeight; }
    // ShelfTiles measures names with this size cut down to a whole number of pixels, so a fraction
    // here would make the measured text smaller than the one a view draws at the full value.
    static qreal nameSize() { return ShelfMetrics::nameSize; }
    static qreal nameOpacity() { return ShelfMetrics::nameOpacity; }
    // A count of lines, handed over as a qreal like the other properties.
    static qreal nameLines() { return ShelfMetrics::nameLines; }
    static qreal tileVerticalPadding() { return ShelfMetrics::tileVerticalPadding; }
    static qreal tileHorizontalPadding() { return ShelfMetrics::tileHorizontalPadding; }
    static qreal tileWidth() { return ShelfMetrics::tileWidth; }
    static qreal tileHeight() { return ShelfMetrics::tileHeight; }
    static qreal tileStride() { return ShelfMetrics::tileStride; }
    static qreal tileCornerRadius() { return ShelfMetrics::tileCornerRadius; }
    static qreal hoverOpacity() { return ShelfMetrics::hoverOpacity; }
    static qreal hoverResponse() { return ShelfMetrics::hoverResponse; }
    static qreal hoverDampingFraction() { return ShelfMetrics::hoverDampingFraction; }
    // ShelfPictures uses this radius and placeholderOpacity to draw the shape whose shadow it
    // returns; a view that draws the shape with other values would no longer match its shadow.
    static qreal placeholderRadius() { return ShelfMetrics::placeholderRadius; }
    static qreal placeholderOpacity() { return ShelfMetrics::placeholderOpacity; }
    // The shadow's own offset, blur and opacity have no property here, because the shadow is drawn
    // into the picture in C++ and the views only need to leave room for it.
    static qreal pictureMargin() { return ShelfMetrics::pictureMargin; }
    static qreal removeSymbolSize() { return ShelfMetrics::removeSymbolSize; }
    static qreal removeOffset() { return ShelfMetrics::removeOffset; }
    static qreal removePressedScale() { return ShelfMetrics::removePressedScale; }
    static qreal removeEnterScale() { return ShelfMetrics::removeEnterScale; }
    static qreal removeDiscOpacity() { return ShelfMetrics::removeDiscOpacity; }
    // A function and not a property because it takes an argument. The slot is the one ShelfTiles
    // gives out, which counts from 0 and skips tiles that are leaving, so remaining tiles close up
    // while a leaving one still has its row.
    Q_INVOKABLE static qreal tileX(int slot) { return ShelfMetrics::tileX(slot); }
    // Takes a number of tiles, not a last slot: three entries sit in slots 0 to 2 but are passed
    // as 3.
    Q_INVOKABLE static qreal rowWidth(int count) { return ShelfMetrics::rowWidth(count); }
};

}  // namespace nolta
