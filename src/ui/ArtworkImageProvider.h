#pragma once

#include "base/Image.h"

#include <QQuickImageProvider>
#include <QString>

namespace nolta {

// Decoded covers for the views, "image://artwork/<n>": each image the models hold gets its own address
// while it lives, so a new cover is a new source and an unchanged one is not loaded again.
class ArtworkImageProvider : public QQuickImageProvider {
public:
    static constexpr const char* providerId = "artwork";

    ArtworkImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // The address of `image`; "" for none.
    static QString sourceOf(const ImagePtr& image);
};

}  // namespace nolta
