#include "Shelf/ShelfMetrics.h"
#include "Shelf/ShelfPictures.h"

#include <gtest/gtest.h>

using namespace nolta;

// A picture and the stand-in shown until it arrives cast the same shadow, each as strong as it is opaque:
// black, offset downwards, on the canvas the view draws them on.
TEST(ShelfPictures, PictureAndStandInCastTheSameShadowAsStrongAsTheyAreOpaque)
{
    const Image white{44, 44, std::vector<std::uint8_t>(44 * 44 * 4, 255)};
    for (const double scale : {1.0, 2.0}) {
        const QImage picture = ShelfPictures::render(white, scale);
        const QImage standIn = ShelfPictures::placeholderShadow(scale);
        ASSERT_EQ(standIn.size(), picture.size()) << scale;
        const int margin = static_cast<int>(ShelfMetrics::pictureMargin * scale);
        const int frame = static_cast<int>(ShelfMetrics::pictureSize * scale);
        const int middle = margin + frame / 2;
        const QPoint below(middle, margin + frame + static_cast<int>(scale));
        const QPoint above(middle, margin - static_cast<int>(scale));

        const QColor pictureBelow = picture.pixelColor(below);
        EXPECT_EQ(qRgb(pictureBelow.red(), pictureBelow.green(), pictureBelow.blue()), qRgb(0, 0, 0)) << scale;
        EXPECT_GT(pictureBelow.alpha(), picture.pixelColor(above).alpha()) << scale;  // it falls downwards
        const double expected = pictureBelow.alphaF() * ShelfMetrics::placeholderOpacity;
        EXPECT_NEAR(standIn.pixelColor(below).alphaF(), expected, 1.5 / 255) << scale;
        EXPECT_GT(standIn.pixelColor(below).alpha(), 0) << scale;
        EXPECT_EQ(standIn.pixelColor(middle, middle).black(), 255) << scale;  // shadow only: the view draws the stand-in
    }
}
