/*
 * Compares two ways of putting a StretchedNinePatch on screen: paint() and draw() must give the
 * same pixels for the same part of the picture. A small synthetic glow is stretched to 800x500,
 * and both methods render it band by band onto transparent images of the band's size. This is
 * repeated for several opacities and scales, since fractional scaling is where the two could drift
 * apart.
 */
#include "platform/linux/qt/StretchedNinePatch.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace nolta;

namespace {

// A glow-like nine-patch: light fading inwards from every edge, so the corners hold both edges' light and
// the pieces between them are one colour along their length.
QImage glowLike(int border)
{
    // Two borders and a single middle pixel to stretch: a border of 60 gives 121x121.
    QImage image(2 * border + 1, 2 * border + 1, QImage::Format_ARGB32_Premultiplied);
    // Falls from 1 at the edge to 0 at 0.8 of the border, so for 60 it is gone from pixel 48 on
    // and the middle is fully transparent.
    const auto light = [border](int d) { return std::max(0.0, 1 - d / (0.8 * border)); };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int d = std::min({x, y, image.width() - 1 - x, image.height() - 1 - y});
            const int dx = std::min(x, image.width() - 1 - x);
            const int dy = std::min(y, image.height() - 1 - y);
            // The sum is capped at 1 where two edges meet. The outermost ring is then dimmed to
            // 0.7, which puts a sharp step right at the rim.
            const double a = std::min(1.0, light(dx) + light(dy)) * (d == 0 ? 0.7 : 1);
            image.setPixelColor(x, y, QColor::fromRgbF(1, 0.96f * float(a > 0.5 ? 1 : 0.9), 0.9f, float(a)));
        }
    }
    return image;
}

// Compares raw bytes, so both images must have the same size and a format of four bytes a pixel.
// The result is the worst single channel, in steps of 255.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = a.constScanLine(y);
        const auto* q = b.constScanLine(y);
        for (int i = 0; i < a.width() * 4; ++i) {
            largest = std::max(largest, std::abs(int(p[i]) - int(q[i])));
        }
    }
    return largest;
}

TEST(StretchedNinePatch, EachBandPaintsWhatTheWholeScaledPictureShowsThere)
{
    StretchedNinePatch picture{glowLike(60), 60, QSize(800, 500), 1, 1};
    const int band = 70;
    // Four strips that frame the picture without overlapping, the side ones 500 - 2 * 70 = 360
    // high, and then the whole picture at once.
    const QRect bands[] = {{0, 0, 800, band},
                           {0, 500 - band, 800, band},
                           {0, band, band, 500 - 2 * band},
                           {800 - band, band, band, 500 - 2 * band},
                           {0, 0, 800, 500}};
    struct Look {
        double opacity;
        double scale;
    };
    for (const Look look : {Look{1, 1}, Look{0.37, 1.0213}, Look{0.05, 1.04}, Look{1, 1.0004}}) {
        picture.opacity = look.opacity;
        picture.scale = look.scale;
        for (const QRect& part : bands) {
            QImage blank(part.size(), QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds uninitialised memory; without this fill the comparison would read
            // leftovers.
            blank.fill(Qt::transparent);
            QImage painted = blank;
            QImage drawn = blank;
            {
                // The inner block ends the painter before the image is read.
                QPainter painter(&painted);
                picture.paint(painter, part);
            }
            {
                QPainter painter(&drawn);
                picture.draw(painter, part.topLeft(), part);
            }
            // One step is allowed for rounding.
            EXPECT_LE(largestDifference(painted, drawn), 1)
                << "scale " << look.scale << ", part " << part.x() << "," << part.y() << " " << part.width() << "x"
                << part.height();
            // Two images left empty would agree perfectly, so something must have been drawn.
            EXPECT_NE(drawn, blank);
        }
    }
}

}  // namespace
