#pragma once

#include <functional>
#include <optional>
#include <string>

namespace nolta {

// The user's home folder: $HOME when it is an absolute path, else the password database's folder for the
// real user id; none when neither names an absolute path. Without one the program keeps no files, rather
// than writing relative to the working directory or the root.
std::optional<std::string> homeFolder();

// The same rule over a given $HOME (null when unset) and password database lookup.
std::optional<std::string> homeFolder(const char* environmentHome,
                                      const std::function<std::optional<std::string>()>& passwordDatabaseHome);

// The home folder the password database holds for the real user id, none when it holds no entry.
std::optional<std::string> passwordDatabaseHome();

}  // namespace nolta
