/*
 * Resolves an icon name or an absolute file path to a picture for QML: urlFor percent-encodes the
 * name into the address, requestImage decodes it again, and both look it up through iconNamed.
 */
#include "Music/AppIconImageProvider.h"

#include <QFileInfo>
#include <QIcon>
#include <QUrl>

namespace nolta {

namespace {

QIcon iconNamed(const QString& name)
{
    if (QFileInfo(name).isAbsolute()) {
        // A QIcon made from a missing file's name is not null, so without this check urlFor would
        // return an address for it.
        return QFileInfo(name).isFile() ? QIcon(name) : QIcon();
    }
    return QIcon::fromTheme(name);
}

}  // namespace

AppIconImageProvider::AppIconImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QString AppIconImageProvider::urlFor(const QString& iconName)
{
    if (iconName.isEmpty() || iconNamed(iconName).isNull()) {
        return {};
    }
    return QStringLiteral("image://%1/%2")
        .arg(QLatin1String(providerId), QString::fromLatin1(QUrl::toPercentEncoding(iconName)));
}

QImage AppIconImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QIcon icon = iconNamed(QUrl::fromPercentEncoding(id.toLatin1()));
    const QSize pixels = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(64, 64);
    QImage image = icon.isNull() ? QImage() : icon.pixmap(pixels).toImage();
    if (size) {
        *size = image.size();
    }
    return image;
}

}  // namespace nolta
