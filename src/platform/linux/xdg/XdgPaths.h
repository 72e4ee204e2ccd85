#pragma once

#include <QString>

namespace nolta::XdgPaths {

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
QString configHome();

}  // namespace nolta::XdgPaths
