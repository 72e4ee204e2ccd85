#pragma once

#include <QString>

#include <optional>
#include <string>

namespace nolta::XdgPaths {

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config; empty when there is no home either, and then
// the program keeps no configuration files.
QString configHome();

// The same rule over a given $XDG_CONFIG_HOME and home folder.
QString configHome(const QString& configured, const std::optional<std::string>& home);

}  // namespace nolta::XdgPaths
