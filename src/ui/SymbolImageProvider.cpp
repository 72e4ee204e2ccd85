/*
 * Draws an SVG icon from the resources in one requested colour. The id carries the symbol name and
 * the colour; an id of another form or an icon that doesn't load gives a null image.
 */
#include "ui/SymbolImageProvider.h"

#include <QColor>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace nolta {

SymbolImageProvider::SymbolImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage SymbolImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    // Symbol names are lower-case words joined by dots; anything else names no icon.
    static const QRegularExpression pattern(QStringLiteral("^([a-z0-9]+(?:\\.[a-z0-9]+)*)/([0-9a-fA-F]{8})$"));
    // "heart.fill/80ff0000" gives the name heart.fill and, with alpha first, a half transparent
    // red.
    const auto match = pattern.match(id);
    if (!match.hasMatch()) {
        return {};
    }
    QSvgRenderer renderer(QStringLiteral(":/qt/qml/Nolta/icons/%1.svg").arg(match.captured(1)));
    if (!renderer.isValid()) {
        return {};
    }
    QSize pixels = renderer.defaultSize();
    if (requestedSize.isValid() && !requestedSize.isEmpty()) {
        pixels = pixels.scaled(requestedSize, Qt::KeepAspectRatio);
    }
    // Keeps each side between 1 and 1024 pixels, whatever was asked for.
    pixels = pixels.boundedTo(QSize(1024, 1024)).expandedTo(QSize(1, 1));

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // SourceIn keeps the icon's alpha as a mask and replaces its own colours with the fill.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), QColor::fromRgba(match.captured(2).toUInt(nullptr, 16)));
    painter.end();
    if (size) {
        *size = image.size();
    }
    return image;
}

}  // namespace nolta
