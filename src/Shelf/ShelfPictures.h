#pragma once

#include "Shelf/ShelfStore.h"

#include <QQuickImageProvider>
#include <QString>

#include <map>
#include <memory>
#include <mutex>

namespace nolta {

// The shelf's pictures as the views draw them, "image://shelfpicture/<key>": the thumbnail fitted into the
// tile's picture frame with its shadow drawn in, at the size the view asks for (the frame grown by the
// shadow's margin). Made off the main thread; the main thread only names the images its tiles show.
class ShelfPictures {
public:
    static constexpr const char* providerId = "shelfpicture";

    // The image source of `image`. An image keeps its key for as long as it lives, so a view shows it again
    // without a new picture being made; it is served while its holders (a tile, the store's cache) keep it.
    QString source(const ImagePtr& image);

    ImagePtr image(const QString& key) const;

    // The picture of `image` at `pixelsPerPoint`, as the provider hands it out.
    static QImage render(const Image& image, double pixelsPerPoint);
    // The shadow the stand-in casts until a picture arrives, "image://shelfpicture/placeholder-shadow", on
    // the same canvas; the view draws the stand-in itself over it.
    static constexpr const char* placeholderShadowId = "placeholder-shadow";
    static QImage placeholderShadow(double pixelsPerPoint);

private:
    void forgetGoneImages();

    mutable std::mutex mutex_;
    std::map<QString, std::weak_ptr<const Image>> byKey_;
    std::map<const Image*, QString> keys_;
    unsigned long nextKey_ = 1;
    std::size_t forgetAt_ = 64;  // names kept before the gone images' are looked for
};

class ShelfPictureProvider final : public QQuickImageProvider {
public:
    explicit ShelfPictureProvider(std::shared_ptr<const ShelfPictures> pictures);
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    std::shared_ptr<const ShelfPictures> pictures_;
};

}  // namespace nolta
