#pragma once

#include <QQuickImageProvider>
#include <QString>

namespace nolta {

// Applications' icons from the desktop's icon theme, "image://appicon/<icon name or absolute file>",
// drawn at the requested size.
class AppIconImageProvider : public QQuickImageProvider {
public:
    static constexpr const char* providerId = "appicon";

    AppIconImageProvider();
    // The address of the icon `iconName` names, or "" when the theme (or the file) has no such icon.
    static QString urlFor(const QString& iconName);

    // Runs on the main thread: the icon theme's loader is not made for other threads.
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace nolta
