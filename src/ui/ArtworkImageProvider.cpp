/*
 * Gives decoded images an address that QML can load, and turns such an address back into pixels.
 * sourceOf numbers an image in a registry shared by the whole process, and requestImage looks that
 * number up again. Both hold the registry's mutex while they use it, since Qt may request images
 * from another thread.
 */
#include "ui/ArtworkImageProvider.h"

#include <QImage>

#include <algorithm>
#include <map>
#include <mutex>

namespace nolta {

namespace {

// The images handed out so far, held weakly: an address outlives its image only as a request for nothing.
struct Registry {
    std::mutex mutex;
    std::map<quint64, std::weak_ptr<const Image>> images;
    std::map<const Image*, quint64> numbers;
    quint64 next = 1;
};

Registry& registry()
{
    static Registry shared;
    return shared;
}

}  // namespace

ArtworkImageProvider::ArtworkImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QString ArtworkImageProvider::sourceOf(const ImagePtr& image)
{
    if (!image || image->width <= 0 || image->height <= 0) {
        return {};
    }
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Forget the images that are gone, so a new one at a reused address gets a number of its own.
    for (auto it = r.images.begin(); it != r.images.end();) {
        if (it->second.expired()) {
            // Searched by number, as the expired pointer no longer tells the address that is the
            // key here.
            r.numbers.erase(std::find_if(r.numbers.begin(), r.numbers.end(),
                                         [&](const auto& entry) { return entry.second == it->first; }));
            it = r.images.erase(it);
        } else {
            ++it;
        }
    }
    // A known image keeps its number; a new one takes the next, and numbers of dropped images are
    // not used again.
    auto [entry, inserted] = r.numbers.try_emplace(image.get(), r.next);
    if (inserted) {
        r.images[r.next++] = image;
    }
    return QStringLiteral("image://%1/%2").arg(QLatin1String(providerId)).arg(entry->second);
}

QImage ArtworkImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    ImagePtr image;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        // Text that is no number converts to 0, which finds nothing because counting starts at 1.
        const auto it = r.images.find(id.toULongLong());
        if (it != r.images.end()) {
            // This strong reference keeps the pixels alive once the mutex is released.
            image = it->second.lock();
        }
    }
    if (!image || image->rgba.size() < static_cast<std::size_t>(image->width) * image->height * 4) {
        return {};
    }
    QImage picture(image->rgba.data(), image->width, image->height, image->width * 4, QImage::Format_RGBA8888);
    // The result covers the requested size: 200x100 asked for at 50x50 becomes 100x50.
    QImage result = requestedSize.isValid() && !requestedSize.isEmpty()
                        ? picture.scaled(requestedSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                        : picture.copy();
    if (size) {
        *size = result.size();
    }
    return result;
}

}  // namespace nolta
