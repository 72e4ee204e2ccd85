/*
 * Feeds pictures made in memory to QtImageCodec and checks the size and the straight RGBA bytes
 * that come back, or that nothing does. Ordinary pictures go through Qt's own writer in encoded.
 * Those that Qt would not write, with a false size in the header or too large to hold in memory,
 * are put together byte by byte with the PNG helpers further down, which share one CRC routine.
 */
#include "platform/linux/qt/QtImageCodec.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <zlib.h>

using namespace nolta;

namespace {

// The picture is written through a buffer into a byte array and copied out. A failed save marks
// the test as failed but does not stop it, so the caller then decodes whatever was written.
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
    // Half transparent on purpose: premultiplied, this pixel would come back as about 5, 10, 15,
    // 128 instead of 10, 20, 30, 128. It is the last pixel of the last row, so its bytes are the
    // final four.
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
    // Scaled by 100 / 5000 the height would be 0.02 pixels; it has to stay at 1, not vanish.
    QImage line(5000, 1, QImage::Format_RGB32);
    line.fill(Qt::white);
    const auto thin = QtImageCodec().decode(encoded(line, "PNG"), 100);
    ASSERT_TRUE(thin);
    EXPECT_EQ(thin->width, 100);
    EXPECT_EQ(thin->height, 1);
}

// Covers saved with a palette, in grey levels or at 16 bits per channel, decoded at full size and reduced.
TEST(QtImageCodec, EveryStoredFormatDecodesToItsColours)
{
    const QColor colour(0x20, 0xa0, 0x40);
    QImage mono(300, 200, QImage::Format_Mono);
    // Index 1 holds the colour under test and index 0 another one, so a decoder that ignored the
    // palette or took the wrong entry would show it. The 8-bit picture below is built alike.
    mono.setColorTable({QColor(Qt::white).rgb(), colour.rgb()});
    mono.fill(1);
    QImage indexed(300, 200, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(1, 2, 3), colour.rgb()});
    indexed.fill(1);
    QImage grey(300, 200, QImage::Format_Grayscale8);
    grey.fill(QColor(0x80, 0x80, 0x80));
    QImage deep(300, 200, QImage::Format_RGBA64);
    deep.fill(colour);
    const struct {
        const char* name;
        QImage image;
        QColor colour;
    } cases[] = {
        {"1-bit palette", mono, colour},
        {"8-bit palette", indexed, colour},
        {"grey", grey, QColor(0x80, 0x80, 0x80)},
        {"16 bits", deep, colour},
    };
    for (const auto& c : cases) {
        // The first bound leaves the 300 pixels of width as they are, the second forces a
        // reduction, which may take another path through the pixel formats.
        for (const int maxDimension : {1024, 100}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(maxDimension));
            const auto decoded = QtImageCodec().decode(encoded(c.image, "PNG"), maxDimension);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->width, std::min(300, maxDimension));
            // Byte offset of the centre pixel, with rows packed without padding. At 300 × 200 it
            // is (100 * 300 + 150) * 4 = 120600.
            const std::size_t middle = (std::size_t(decoded->height / 2) * std::size_t(decoded->width)
                                        + std::size_t(decoded->width / 2)) * 4;
            EXPECT_NEAR(decoded->rgba[middle], c.colour.red(), 1);
            EXPECT_NEAR(decoded->rgba[middle + 1], c.colour.green(), 1);
            EXPECT_NEAR(decoded->rgba[middle + 2], c.colour.blue(), 1);
            EXPECT_EQ(decoded->rgba[middle + 3], 255);
        }
    }
}

TEST(QtImageCodec, BytesThatHoldNoPictureDecodeToNone)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::gray);
    auto png = encoded(image, "PNG");
    // The first 33 bytes are the signature and the complete IHDR chunk, so the size can still be
    // read, but the data breaks off 7 bytes into the next chunk.
    const std::vector<std::uint8_t> truncated(png.begin(), png.begin() + 40);
    const std::vector<std::uint8_t> garbage(1000, 0xAB);
    const QtImageCodec codec;
    EXPECT_FALSE(codec.decode({}, 1024));
    EXPECT_FALSE(codec.decode(garbage, 1024));
    EXPECT_FALSE(codec.decode(truncated, 1024));
    // The picture itself is good here; the bound of 0 leaves no size to decode it to.
    EXPECT_FALSE(codec.decode(png, 0));
}

// A PNG's chunk CRC (ISO 3309), over the type and the data.
std::uint32_t crc32(const std::uint8_t* bytes, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            // The bits go through lowest first, hence the reflected polynomial. 0 - 1 wraps to all
            // ones and 0 - 0 stays 0, so the polynomial is mixed in just when the bit shifted out
            // was 1.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// `png` with the size in its header replaced (and the header's CRC made right again).
std::vector<std::uint8_t> claimingSize(std::vector<std::uint8_t> png, std::uint32_t width, std::uint32_t height)
{
    // Signature (8), length (4), "IHDR" (4), then width and height, big-endian; the CRC after 13 data bytes.
    for (int i = 0; i < 4; ++i) {
        // The shift runs 24, 16, 8, 0, highest byte first: 50000 is 0xC350 and becomes 00 00 C3
        // 50.
        png[16 + i] = std::uint8_t(width >> (24 - 8 * i));
        png[20 + i] = std::uint8_t(height >> (24 - 8 * i));
    }
    // From the type at offset 12 over 4 + 13 = 17 bytes, which ends at 29, where the CRC is
    // stored.
    const std::uint32_t crc = crc32(png.data() + 12, 17);
    for (int i = 0; i < 4; ++i) {
        png[29 + i] = std::uint8_t(crc >> (24 - 8 * i));
    }
    return png;
}

// Appends length, type, data and CRC. The length counts the data alone, while the CRC also covers
// the type, so it starts 4 bytes after the chunk's beginning. With empty data, as for IEND, the
// length is 0 and the CRC covers just the four type bytes.
void appendChunk(std::vector<std::uint8_t>& png, const char* type, const QByteArray& data)
{
    const auto size = std::uint32_t(data.size());
    const std::size_t start = png.size();
    for (int i = 0; i < 4; ++i) {
        png.push_back(std::uint8_t(size >> (24 - 8 * i)));
    }
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    const std::uint32_t crc = crc32(png.data() + start + 4, 4 + data.size());
    for (int i = 0; i < 4; ++i) {
        png.push_back(std::uint8_t(crc >> (24 - 8 * i)));
    }
}

// A uniform RGB PNG written row by row: Qt's writer would need the whole picture in memory first.
std::vector<std::uint8_t> rgbPng(std::uint32_t width, std::uint32_t height)
{
    // The last three bytes stay 0: the standard compression and filter methods, and no
    // interlacing.
    QByteArray header(13, '\0');
    for (int i = 0; i < 4; ++i) {
        header[i] = char(width >> (24 - 8 * i));
        header[4 + i] = char(height >> (24 - 8 * i));
    }
    header[8] = 8;  // bits per channel
    header[9] = 2;  // colour type: RGB
    // One filter byte, then three bytes per pixel. The same row is fed to the compressor for each
    // line of the picture, so memory grows with the width and the compressed size alone.
    std::vector<unsigned char> row(std::size_t(width) * 3 + 1, 0x60);
    row[0] = 0;  // no filter
    QByteArray idat;
    z_stream z{};
    deflateInit(&z, Z_BEST_SPEED);
    unsigned char out[1 << 16];
    // One turn more than there are rows: the last has no input and tells zlib to finish the
    // stream.
    for (std::uint32_t y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = last ? nullptr : row.data();
        z.avail_in = last ? 0 : uInt(row.size());
        // A full output buffer may mean that more is waiting, so deflate is called again until it
        // leaves room.
        do {
            z.next_out = out;
            z.avail_out = sizeof out;
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(reinterpret_cast<const char*>(out), qsizetype(sizeof out - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", idat);
    appendChunk(png, "IEND", {});
    return png;
}

TEST(QtImageCodec, PicturesOfMoreThan8000By8000PixelsAreRefusedBeforeDecoding)
{
    const QtImageCodec codec;
    // Just over the bound: Qt alone decodes it at the reduced size, passing over all 66 million pixels.
    EXPECT_FALSE(codec.decode(rgbPng(8100, 8100), 1024));
    // 9 million pixels lie well inside the bound of 64 million, which shows that the hand-written
    // PNG is valid and that 8100 × 8100 (65.6 million) was refused for its size.
    const auto rgb = codec.decode(rgbPng(3000, 3000), 1024);
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->width, 1024);
    QImage inside(4000, 4000, QImage::Format_Mono);
    inside.fill(1);
    const auto mono = codec.decode(encoded(inside, "PNG"), 1024);
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->width, 1024);

    // A header that claims 50 000 × 50 000 over a few bytes of pixels.
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::red);
    const auto png = encoded(small, "PNG");
    ASSERT_TRUE(codec.decode(claimingSize(png, 8, 8), 1024)) << "the header rewrite is broken";
    // 2 500 000 000 pixels, more than a signed 32-bit integer holds. The same rewrite with the
    // true size was accepted just above, so a bad CRC is not what stops this one.
    EXPECT_FALSE(codec.decode(claimingSize(png, 50000, 50000), 1024));
}

}  // namespace
