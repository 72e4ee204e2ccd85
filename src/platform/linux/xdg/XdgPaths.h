#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>

namespace nolta::XdgPaths {

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
QString configHome();
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
QString dataHome();
// $XDG_CACHE_HOME when it is an absolute path, else ~/.cache.
QString cacheHome();

// The data home, then each absolute folder of $XDG_DATA_DIRS (default /usr/local/share, /usr/share).
QStringList dataDirs();

// The shelf file: <data home>/Nolta/ablage.json.
std::filesystem::path shelfFile();

}  // namespace nolta::XdgPaths
