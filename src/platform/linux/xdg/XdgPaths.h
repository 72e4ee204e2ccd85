#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <string>

// The base directories of the freedesktop rules. Each is empty when its variable is not an absolute path and
// there is no home folder either; the program then keeps no files there.
namespace nolta::XdgPaths {

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
QString configHome();
// The same rule over a given $XDG_CONFIG_HOME and home folder.
QString configHome(const QString& configured, const std::optional<std::string>& home);
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
QString dataHome();
// $XDG_CACHE_HOME when it is an absolute path, else ~/.cache.
QString cacheHome();

// The data home (when there is one), then each absolute folder of $XDG_DATA_DIRS (default /usr/local/share,
// /usr/share).
QStringList dataDirs();

// The shelf file: <data home>/Nolta/ablage.json; empty without a data home.
std::filesystem::path shelfFile();

}  // namespace nolta::XdgPaths
