#include "platform/linux/qt/QtImageCodec.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

using namespace nolta;

namespace {

std::vector<std::uint8_t> encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return {bytes.begin(), bytes.end()};
}

TEST(QtImageCodec, DecodesToStraightRgba)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixelColor(0, 0, QColor(255, 0, 0));
    image.setPixelColor(2, 1, QColor(10, 20, 30, 128));
    const auto decoded = QtImageCodec().decode(encoded(image, "PNG"), 1024);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, 3);
    ASSERT_EQ(decoded->height, 2);
    ASSERT_EQ(decoded->rgba.size(), 3u * 2 * 4);
    EXPECT_EQ(std::vector<std::uint8_t>(decoded->rgba.begin(), decoded->rgba.begin() + 4),
              (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(std::vector<std::uint8_t>(decoded->rgba.end() - 4, decoded->rgba.end()),
              (std::vector<std::uint8_t>{10, 20, 30, 128}));
}

TEST(QtImageCodec, LargePicturesAreScaledDownKeepingTheirAspect)
{
    QImage wide(3000, 1000, QImage::Format_RGB32);
    wide.fill(QColor(0, 128, 255));
    for (const char* format : {"PNG", "JPEG"}) {
        const auto decoded = QtImageCodec().decode(encoded(wide, format), 600);
        ASSERT_TRUE(decoded) << format;
        EXPECT_EQ(decoded->width, 600) << format;
        EXPECT_EQ(decoded->height, 200) << format;
    }
    QImage line(5000, 1, QImage::Format_RGB32);
    line.fill(Qt::white);
    const auto thin = QtImageCodec().decode(encoded(line, "PNG"), 100);
    ASSERT_TRUE(thin);
    EXPECT_EQ(thin->width, 100);
    EXPECT_EQ(thin->height, 1);
}

TEST(QtImageCodec, BytesThatHoldNoPictureDecodeToNone)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::gray);
    auto png = encoded(image, "PNG");
    const std::vector<std::uint8_t> truncated(png.begin(), png.begin() + 40);
    const std::vector<std::uint8_t> garbage(1000, 0xAB);
    const QtImageCodec codec;
    EXPECT_FALSE(codec.decode({}, 1024));
    EXPECT_FALSE(codec.decode(garbage, 1024));
    EXPECT_FALSE(codec.decode(truncated, 1024));
    EXPECT_FALSE(codec.decode(png, 0));
}

}  // namespace
