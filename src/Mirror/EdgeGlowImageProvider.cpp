/*
 * Turns an eight-digit hexadecimal colour from the image address into the glow's nine-patch:
 * requestImage parses and checks it, then glow renders it and returns an image that owns its
 * pixels.
 */
#include "Mirror/EdgeGlowImageProvider.h"

#include "Mirror/EdgeGlow.h"

#include <QColor>

namespace nolta {

EdgeGlowImageProvider::EdgeGlowImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading)
{
}

QImage EdgeGlowImageProvider::requestImage(const QString& id, QSize* size, const QSize&)
{
    bool ok = false;
    const QRgb rgba = id.toUInt(&ok, 16);
    // The length is checked because toUInt also accepts shorter numbers: "FF0000" would parse with
    // alpha 0 and draw an invisible glow.
    if (!ok || id.size() != 8) {
        return {};
    }
    const QColor color = QColor::fromRgba(rgba);
    QImage image = glow({color.redF(), color.greenF(), color.blueF(), color.alphaF()});
    if (size) {
        *size = image.size();
    }
    return image;
}

QImage EdgeGlowImageProvider::glow(Color color)
{
    const nolta::Image glow = EdgeGlow::render(color, 1);
    const QImage image(glow.rgba.data(), glow.width, glow.height, glow.width * 4, QImage::Format_RGBA8888);
    return image.copy();  // the pixels above die with `glow`
}

}  // namespace nolta
