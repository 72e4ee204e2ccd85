#include "platform/linux/xdg/XdgPaths.h"

#include "base/HomeFolder.h"

#include <QDir>

namespace nolta::XdgPaths {

QString configHome()
{
    return configHome(qEnvironmentVariable("XDG_CONFIG_HOME"), homeFolder());
}

QString configHome(const QString& configured, const std::optional<std::string>& home)
{
    // Relative values are invalid by the base-directory rules and must be ignored.
    if (QDir::isAbsolutePath(configured)) {
        return QDir::cleanPath(configured);
    }
    if (!home) {
        return QString();
    }
    return QDir::cleanPath(QString::fromStdString(*home) + QStringLiteral("/.config"));
}

}  // namespace nolta::XdgPaths
