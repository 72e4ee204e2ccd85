#pragma once

#include <QImage>
#include <QRect>

class QPainter;

namespace nolta {

// A nine-patch stretched over a whole frame (its corners `border` pixels square kept as they are, the
// pieces between them stretched along), faded to `opacity` and scaled by `scale` about the frame's centre.
struct StretchedNinePatch {
    QImage image;  // premultiplied ARGB32
    int border = 0;
    QSize frame;
    double opacity = 0;
    double scale = 1;

    void setImage(const QImage& ninePatch, int cornerSize);
    // False when the look stays as it was: nothing to paint again.
    bool setLook(double newOpacity, double newScale);

    // The part `part` of the frame (frame coordinates) into a painter whose origin is the part's top left
    // and which holds nothing yet; as draw() paints it, for a fraction of draw()'s work.
    void paint(QPainter& painter, const QRect& part) const;
    // Every pixel drawn scaled, in the frame's coordinates from `origin` on, only within `clip`.
    void draw(QPainter& painter, const QPoint& origin, const QRect& clip) const;
};

}  // namespace nolta
