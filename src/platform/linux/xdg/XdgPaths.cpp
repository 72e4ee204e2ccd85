/*
 * Resolves the user's base folders, each from an environment variable or, failing that, from a
 * fixed folder beneath home. The three home functions share one helper, and the search list and
 * the shelf path build on the data home. Nothing is cached or created here, so a call sees the
 * environment as it is at that moment.
 */
#include "platform/linux/xdg/XdgPaths.h"

#include "base/HomeFolder.h"

#include <QDir>
#include <QFile>

namespace nolta::XdgPaths {

namespace {

// An unset variable arrives as an empty string, which is not absolute, and so falls through to the
// home folder. underHome is appended as it stands and must start with a slash: /home/a with
// /.config gives /home/a/.config.
QString baseDirectory(const QString& configured, const std::optional<std::string>& home, const char* underHome)
{
    // Relative values are invalid by the base-directory rules and must be ignored.
    if (QDir::isAbsolutePath(configured)) {
        return QDir::cleanPath(configured);
    }
    if (!home) {
        return QString();
    }
    return QDir::cleanPath(QString::fromStdString(*home) + QLatin1String(underHome));
}

}  // namespace

QString configHome(const QString& configured, const std::optional<std::string>& home)
{
    return baseDirectory(configured, home, "/.config");
}

QString configHome()
{
    return configHome(qEnvironmentVariable("XDG_CONFIG_HOME"), homeFolder());
}

QString dataHome()
{
    return baseDirectory(qEnvironmentVariable("XDG_DATA_HOME"), homeFolder(), "/.local/share");
}

QString cacheHome()
{
    return baseDirectory(qEnvironmentVariable("XDG_CACHE_HOME"), homeFolder(), "/.cache");
}

QStringList dataDirs()
{
    QStringList dirs;
    if (const QString home = dataHome(); !home.isEmpty()) {
        dirs.append(home);
    }
    QString configured = qEnvironmentVariable("XDG_DATA_DIRS");
    if (configured.isEmpty()) {
        configured = QStringLiteral("/usr/local/share/:/usr/share/");
    }
    for (const QString& dir : configured.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Cleaned paths are compared, so /usr/share/ and /usr/share count as one folder and the
        // earlier one keeps its place.
        if (QDir::isAbsolutePath(dir) && !dirs.contains(QDir::cleanPath(dir))) {
            dirs.append(QDir::cleanPath(dir));
        }
    }
    return dirs;
}

std::filesystem::path shelfFile()
{
    const QString home = dataHome();
    if (home.isEmpty()) {
        return {};
    }
    return std::filesystem::path(QFile::encodeName(home).toStdString()) / "Nolta" / "ablage.json";
}

}  // namespace nolta::XdgPaths
