#pragma once

#include "Shelf/ShelfStore.h"

#include <QQuickImageProvider>
#include <QVariantMap>

#include <map>
#include <memory>
#include <mutex>

namespace nolta {

// The shelf's pictures as the views draw them, "image://shelfpicture/<key>": the thumbnail fitted into the
// tile's picture frame with its shadow drawn in, at the size the view asks for (the frame grown by the
// shadow's margin). Made off the main thread; the main thread only publishes the store's cache.
class ShelfPictures {
public:
    static constexpr const char* providerId = "shelfpicture";

    // Makes the cache's images available and returns each URL's image source; an image keeps its key for
    // as long as it stays published, so a view shows it again without a new picture being made.
    QVariantMap publish(const ShelfStore::Thumbnails& thumbnails);

    ImagePtr image(const QString& key) const;

    // The picture of `image` at `pixelsPerPoint`, as the provider hands it out.
    static QImage render(const Image& image, double pixelsPerPoint);
    // The shadow the stand-in casts until a picture arrives, "image://shelfpicture/placeholder-shadow", on
    // the same canvas; the view draws the stand-in itself over it.
    static constexpr const char* placeholderShadowId = "placeholder-shadow";
    static QImage placeholderShadow(double pixelsPerPoint);

private:
    mutable std::mutex mutex_;
    std::map<QString, ImagePtr> byKey_;
    std::map<const Image*, QString> keys_;
    unsigned long nextKey_ = 1;
};

class ShelfPictureProvider final : public QQuickImageProvider {
public:
    explicit ShelfPictureProvider(std::shared_ptr<const ShelfPictures> pictures);
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    std::shared_ptr<const ShelfPictures> pictures_;
};

}  // namespace nolta
