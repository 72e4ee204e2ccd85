#include "platform/linux/xdg/XdgPaths.h"

#include <QDir>
#include <QFile>

namespace nolta::XdgPaths {

namespace {

QString baseDirectory(const char* variable, const QString& fallbackUnderHome)
{
    // Relative values are invalid by the base-directory rules and must be ignored.
    const QString configured = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(configured)) {
        return QDir::cleanPath(configured);
    }
    return QDir::homePath() + fallbackUnderHome;
}

}  // namespace

QString configHome()
{
    return baseDirectory("XDG_CONFIG_HOME", QStringLiteral("/.config"));
}

QString dataHome()
{
    return baseDirectory("XDG_DATA_HOME", QStringLiteral("/.local/share"));
}

QString cacheHome()
{
    return baseDirectory("XDG_CACHE_HOME", QStringLiteral("/.cache"));
}

QStringList dataDirs()
{
    QStringList dirs{dataHome()};
    QString configured = qEnvironmentVariable("XDG_DATA_DIRS");
    if (configured.isEmpty()) {
        configured = QStringLiteral("/usr/local/share/:/usr/share/");
    }
    for (const QString& dir : configured.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir) && !dirs.contains(QDir::cleanPath(dir))) {
            dirs.append(QDir::cleanPath(dir));
        }
    }
    return dirs;
}

std::filesystem::path shelfFile()
{
    return std::filesystem::path(QFile::encodeName(dataHome()).toStdString()) / "Nolta" / "ablage.json";
}

}  // namespace nolta::XdgPaths
