/*
 * Gives thumbnails image source names and draws them with their shadow when a view asks for one.
 * `source` files an image under a number, in two maps that mirror each other; the provider later
 * turns that number back into the image through `image` and passes it to `render`. Naming and
 * loading run on different threads, so one mutex guards both maps, while the static drawing
 * functions share no state. The maps keep no image alive: once its last holder lets go, its key
 * yields nothing.
 */
#include "Shelf/ShelfPictures.h"

#include "Shelf/ShelfMetrics.h"
#include "base/AlphaBlur.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace nolta {

// Null gives an empty source. Each new name takes the next number, so a picture a view cached
// under an old URL does not turn up for another image.
QString ShelfPictures::source(const ImagePtr& image)
{
    if (!image) {
        return {};
    }
    std::lock_guard lock(mutex_);
    if (auto known = keys_.find(image.get()); known != keys_.end()) {
        const QString key = known->second;
        // The same address is the same image only while the one named there lives.
        if (byKey_.at(key).lock() == image) {
            return QStringLiteral("image://%1/%2").arg(providerId, key);
        }
        // A new image sits where a freed one was. Both entries go, since the `emplace` into
        // `keys_` below would otherwise keep the old key and the maps would disagree.
        byKey_.erase(key);
        keys_.erase(known);
    }
    if (byKey_.size() >= forgetAt_) {
        forgetGoneImages();
    }
    const QString key = QString::number(nextKey_++);
    keys_.emplace(image.get(), key);
    byKey_.emplace(key, image);
    return QStringLiteral("image://%1/%2").arg(providerId, key);
}

// The caller holds `mutex_`, which is not recursive, so it must not be locked here. Relies on each
// key in `keys_` having its entry in `byKey_`.
void ShelfPictures::forgetGoneImages()
{
    for (auto it = keys_.begin(); it != keys_.end();) {
        auto named = byKey_.find(it->second);
        if (named->second.expired()) {
            byKey_.erase(named);
            it = keys_.erase(it);
        } else {
            ++it;
        }
    }
    // Doubling keeps sweeps rare as the maps grow: 100 names left put the next sweep at 200, while
    // 20 left put it at 64.
    forgetAt_ = std::max<std::size_t>(64, 2 * byKey_.size());
}

// Returns an owning pointer, so the image outlives a render on the loading thread even if its tile
// goes meanwhile.
ImagePtr ShelfPictures::image(const QString& key) const
{
    std::lock_guard lock(mutex_);
    auto it = byKey_.find(key);
    return it != byKey_.end() ? it->second.lock() : nullptr;
}

namespace {

// The tile's picture frame grown by the shadow's margin, at `s` pixels per point.
int canvasPixels(double s)
{
    return static_cast<int>(std::lround((ShelfMetrics::pictureSize + 2 * ShelfMetrics::pictureMargin) * s));
}

// The shadow `content` casts when drawn at `at`: its coverage, 2 down, blurred; into `canvas`, which holds
// nothing yet.
void drawShadow(QImage& canvas, const QImage& content, QPoint at, double s)
{
    const int size = canvas.width();
    const int down = static_cast<int>(std::lround(ShelfMetrics::shadowOffset * s));
    std::vector<float> plane(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0.0f);
    for (int y = 0; y < content.height(); ++y) {
        const int row = at.y() + down + y;
        if (row < 0 || row >= size) {
            continue;
        }
        const auto* pixels = reinterpret_cast<const QRgb*>(content.constScanLine(y));
        for (int x = 0; x < content.width(); ++x) {
            const int column = at.x() + x;
            if (column >= 0 && column < size) {
                plane[static_cast<std::size_t>(row) * static_cast<std::size_t>(size) + static_cast<std::size_t>(column)] =
                    static_cast<float>(qAlpha(pixels[x])) / 255.0f;
            }
        }
    }
    AlphaBlur::gaussian(plane, size, size, ShelfMetrics::shadowSigma * s);
    for (int y = 0; y < size; ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        for (int x = 0; x < size; ++x) {
            const float coverage = plane[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)];
            // Black is the same value premultiplied or not, so `qRgba` fits the canvas format.
            // Full coverage gives alpha 89 (0.35 * 255 = 89.25).
            pixels[x] = qRgba(0, 0, 0, std::clamp(static_cast<int>(std::lround(coverage * ShelfMetrics::shadowOpacity * 255)), 0, 255));
        }
    }
}

}  // namespace

QImage ShelfPictures::render(const Image& image, double pixelsPerPoint)
{
    const double s = std::clamp(pixelsPerPoint, 0.25, 8.0);
    const int canvas = canvasPixels(s);
    const int frame = static_cast<int>(std::lround(ShelfMetrics::pictureSize * s));
    QImage result(canvas, canvas, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        return result;
    }
    // Wraps the bytes without a copy; converting to another format below gives `fitted` pixels of
    // its own.
    const QImage source(image.rgba.data(), image.width, image.height, image.width * 4, QImage::Format_RGBA8888);
    const QImage fitted = source.scaled(frame, frame, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // At scale 1 the canvas is 60, the frame 44 and the margin 8; a 200 by 100 image becomes 44 by
    // 22 and lands at (8, 19).
    const int margin = (canvas - frame) / 2;
    const QPoint at(margin + (frame - fitted.width()) / 2, margin + (frame - fitted.height()) / 2);
    // The shadow goes first, as it overwrites every canvas pixel.
    drawShadow(result, fitted, at, s);
    QPainter painter(&result);
    painter.drawImage(at, fitted);
    return result;
}

QImage ShelfPictures::placeholderShadow(double pixelsPerPoint)
{
    const double s = std::clamp(pixelsPerPoint, 0.25, 8.0);
    const int canvas = canvasPixels(s);
    const int frame = static_cast<int>(std::lround(ShelfMetrics::pictureSize * s));
    QImage placeholder(frame, frame, QImage::Format_ARGB32_Premultiplied);
    placeholder.fill(Qt::transparent);
    {
        // The inner block ends the painter before `drawShadow` reads the pixels.
        QPainter painter(&placeholder);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, ShelfMetrics::placeholderOpacity));
        const double radius = ShelfMetrics::placeholderRadius * s;
        painter.drawRoundedRect(QRectF(0, 0, frame, frame), radius, radius);
    }
    QImage result(canvas, canvas, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    const int margin = (canvas - frame) / 2;
    drawShadow(result, placeholder, QPoint(margin, margin), s);
    return result;
}

ShelfPictureProvider::ShelfPictureProvider(std::shared_ptr<const ShelfPictures> pictures)
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading),
      pictures_(std::move(pictures))
{
}

QImage ShelfPictureProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const double canvasPoints = ShelfMetrics::pictureSize + 2 * ShelfMetrics::pictureMargin;
    // Only the width counts: 120 pixels over 60 points give scale 2.
    const double scale = requestedSize.width() > 0 ? requestedSize.width() / canvasPoints : 1.0;
    QImage picture;
    if (id == QLatin1String(ShelfPictures::placeholderShadowId)) {
        picture = ShelfPictures::placeholderShadow(scale);
    } else if (const ImagePtr image = pictures_->image(id)) {
        picture = ShelfPictures::render(*image, scale);
    } else {
        return {};
    }
    if (size) {
        *size = picture.size();
    }
    return picture;
}

}  // namespace nolta
