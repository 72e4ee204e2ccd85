#pragma once

#include <QQuickImageProvider>

namespace nolta {

// The ring light's nine-patch, "image://edgeglow/<colour as AARRGGBB>". Drawn off the main thread.
class EdgeGlowImageProvider : public QQuickImageProvider {
public:
    static constexpr const char* providerId = "edgeglow";

    EdgeGlowImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace nolta
