/*
 * Turns encoded picture bytes into tightly packed 8-bit RGBA no larger than a given square.
 * `decode` checks the size in the header, `readFitting` reads and shrinks the picture, and
 * `toImage` copies the rows out. A failure on the way ends as a null pointer.
 */
#include "platform/linux/qt/QtImageCodec.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstring>

namespace nolta {

namespace {

// Never enlarges. 4000 × 2000 with a limit of 1000 gives 1000 × 500; 5000 × 2 would give a height
// of 0, so each side is kept at 1 or more.
QSize boundedSize(QSize size, int maxDimension)
{
    if (size.width() <= maxDimension && size.height() <= maxDimension) {
        return size;
    }
    const QSize scaled = size.scaled(maxDimension, maxDimension, Qt::KeepAspectRatio);
    return {std::max(1, scaled.width()), std::max(1, scaled.height())};
}

}  // namespace

QImage QtImageCodec::readFitting(QImageReader& reader, int maxDimension)
{
    reader.setAutoTransform(true);
    // Only JPEG (decoded at a fraction of its size) and SVG (drawn at it) are handed the smaller size: the
    // PNG handler's scaled read loses a 1-bit palette's colours and turns 16-bit pictures white.
    const QSize stored = reader.size();
    const QByteArray format = reader.format();
    if (stored.isValid() && (format == "jpeg" || format == "svg")) {
        // This size is taken before the orientation is applied, but the limit is a square, so a
        // quarter turn changes nothing.
        const QSize target = boundedSize(stored, maxDimension);
        if (target != stored) {
            reader.setScaledSize(target);
        }
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        return {};
    }
    // In place where Qt can (a 32-bit picture), so a large one is not held twice.
    image.convertTo(QImage::Format_RGBA8888_Premultiplied);
    // Catches what was not reduced while reading. Smooth scaling blends neighbouring pixels, and
    // premultiplied alpha keeps the colour of transparent ones out of the edges; straight alpha is
    // restored afterwards.
    const QSize target = boundedSize(image.size(), maxDimension);
    if (target != image.size()) {
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    image.convertTo(QImage::Format_RGBA8888);
    return image;
}

ImagePtr QtImageCodec::toImage(const QImage& picture)
{
    const QImage image = picture.format() == QImage::Format_RGBA8888 ? picture
                                                                     : picture.convertToFormat(QImage::Format_RGBA8888);
    auto decoded = std::make_shared<Image>();
    decoded->width = image.width();
    decoded->height = image.height();
    // Widened before multiplying, so large pictures do not overflow `int`. Rows are copied singly
    // because a QImage row may be longer than its pixels.
    const auto rowBytes = static_cast<std::size_t>(image.width()) * 4;
    decoded->rgba.resize(rowBytes * static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(decoded->rgba.data() + rowBytes * static_cast<std::size_t>(y), image.constScanLine(y), rowBytes);
    }
    return decoded;
}

ImagePtr QtImageCodec::decode(std::span<const std::uint8_t> bytes, int maxDimension) const
{
    if (bytes.empty() || maxDimension <= 0) {
        return nullptr;
    }
    // Wraps the caller's bytes without copying; they are needed only until this method returns.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    const QSize stored = reader.size();
    // Multiplied as `long long`: 65536 × 65536 would overflow `int`. Exactly 8000 × 8000 still
    // passes, as does a picture whose size the reader cannot tell beforehand.
    if (stored.isValid() && static_cast<long long>(stored.width()) * stored.height() > maximumStoredPixels) {
        return nullptr;
    }
    const QImage image = readFitting(reader, maxDimension);
    return image.isNull() ? nullptr : toImage(image);
}

}  // namespace nolta
