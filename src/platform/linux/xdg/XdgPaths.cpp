#include "platform/linux/xdg/XdgPaths.h"

#include <QDir>

namespace nolta::XdgPaths {

QString configHome()
{
    // Relative values are invalid by the base-directory rules and must be ignored.
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (QDir::isAbsolutePath(configured)) {
        return QDir::cleanPath(configured);
    }
    return QDir::homePath() + QStringLiteral("/.config");
}

}  // namespace nolta::XdgPaths
