#pragma once

#include "base/Color.h"

#include <QQuickImageProvider>

namespace nolta {

// The ring light's nine-patch, "image://edgeglow/<colour as AARRGGBB>". Drawn off the main thread.
class EdgeGlowImageProvider : public QQuickImageProvider {
public:
    static constexpr const char* providerId = "edgeglow";

    EdgeGlowImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // The nine-patch at one pixel per point; slow enough to be drawn off the main thread.
    static QImage glow(Color color);
};

}  // namespace nolta
