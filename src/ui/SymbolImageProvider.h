#pragma once

#include <QQuickImageProvider>

namespace nolta {

// Nolta's monochrome symbols, "image://symbol/<name>/<colour as AARRGGBB>": the SVG icon of that name drawn
// at the requested size and tinted in the colour.
class SymbolImageProvider : public QQuickImageProvider {
public:
    static constexpr const char* providerId = "symbol";

    SymbolImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace nolta
