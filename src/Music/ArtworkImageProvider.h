#pragma once

#include "base/Image.h"

#include <QQuickImageProvider>
#include <QString>

namespace nolta {

// Covers as QML loads them: "image://artwork/<number>", one number per decoded image. The last few images
// handed out stay reachable, so a cover that fades out can still be drawn while the next one loads.
class ArtworkImageProvider : public QQuickImageProvider {
public:
    static constexpr const char* providerId = "artwork";

    ArtworkImageProvider();
    // The address of `image` ("" for none); the same image keeps its address. Any thread.
    static QString urlFor(const ImagePtr& image);
    // Wraps the pixels without copying them; the image stays alive as long as the QImage does.
    static QImage qtImage(const ImagePtr& image);

    // Runs on QML's image loader thread (the views load covers asynchronously).
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace nolta
