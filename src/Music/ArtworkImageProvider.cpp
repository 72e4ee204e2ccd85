/*
 * Gives decoded covers numbered addresses and serves them to QML. urlFor enters an image in a
 * process-wide registry under a mutex, requestImage finds it again by number, and qtImage wraps
 * its pixels for scaling and conversion. The registry holds the four images added last; an older
 * number yields an empty image.
 */
#include "Music/ArtworkImageProvider.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

namespace nolta {

namespace {

// The current cover, the one fading out and a little slack.
constexpr std::size_t retainedImages = 4;

struct Registry {
    std::mutex mutex;
    std::uint64_t nextNumber = 1;
    std::deque<std::pair<std::uint64_t, ImagePtr>> images;  // oldest first
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

}  // namespace

ArtworkImageProvider::ArtworkImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QString ArtworkImageProvider::urlFor(const ImagePtr& image)
{
    if (!image) {
        return {};
    }
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::uint64_t number = 0;
    for (const auto& [n, known] : r.images) {
        if (known == image) {
            number = n;
        }
    }
    // Numbers start at 1, so 0 means not found. A known image keeps its place in the queue:
    // eviction follows the order of entry, not of use.
    if (number == 0) {
        number = r.nextNumber++;
        r.images.emplace_back(number, image);
        if (r.images.size() > retainedImages) {
            r.images.pop_front();
        }
    }
    return QStringLiteral("image://%1/%2").arg(QLatin1String(providerId)).arg(number);
}

QImage ArtworkImageProvider::qtImage(const ImagePtr& image)
{
    const std::size_t needed = image ? std::size_t(image->width) * std::size_t(image->height) * 4 : 0;
    if (!image || image->width <= 0 || image->height <= 0 || image->rgba.size() < needed) {
        return {};
    }
    // QImage's cleanup takes a plain function and a pointer, so the shared reference lives on the
    // heap until the last QImage sharing these pixels goes.
    auto* keep = new ImagePtr(image);
    return QImage(image->rgba.data(), image->width, image->height, qsizetype(image->width) * 4,
                  QImage::Format_RGBA8888, [](void* held) { delete static_cast<ImagePtr*>(held); }, keep);
}

QImage ArtworkImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    bool ok = false;
    const std::uint64_t number = id.toULongLong(&ok);
    ImagePtr image;
    if (ok) {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        for (const auto& [n, known] : r.images) {
            if (n == number) {
                // This copy keeps the image alive after the lock is released, even if urlFor
                // evicts it meanwhile.
                image = known;
            }
        }
    }
    QImage result = qtImage(image);
    if (result.isNull()) {
        return {};
    }
    if (requestedSize.isValid() && !requestedSize.isEmpty() &&
        (result.width() > requestedSize.width() || result.height() > requestedSize.height())) {
        // The result covers the requested box and may exceed it on one side: 600 × 400 requested
        // at 96 × 96 becomes 144 × 96.
        result = result.scaled(requestedSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    }
    // Premultiplied here, on the loader thread, so the texture upload takes the pixels as they are.
    result = result.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (size) {
        *size = result.size();
    }
    return result;
}

}  // namespace nolta
