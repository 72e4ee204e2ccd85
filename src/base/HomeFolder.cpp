/*
 * Finds the home folder from the environment first and the password database second, accepting
 * only absolute paths. The lookup is passed in as a function and is called only when the
 * environment's value is unusable.
 */
#include "base/HomeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace nolta {

namespace {

bool isAbsolute(const char* path) { return path && path[0] == '/'; }

}  // namespace

std::optional<std::string> homeFolder()
{
    return homeFolder(std::getenv("HOME"), passwordDatabaseHome);
}

std::optional<std::string> homeFolder(const char* environmentHome,
                                      const std::function<std::optional<std::string>()>& passwordDatabaseHome)
{
    if (isAbsolute(environmentHome)) {
        return std::string(environmentHome);
    }
    auto home = passwordDatabaseHome();
    if (!home || !isAbsolute(home->c_str())) {
        return std::nullopt;
    }
    return home;
}

std::optional<std::string> passwordDatabaseHome()
{
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no size.
    std::vector<char> buffer(suggested > 0 ? std::size_t(suggested) : 4096);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the entry did not fit: the buffer doubles until it has reached 1 MiB, then
        // the lookup gives up.
        if (error == ERANGE && buffer.size() < 1024 * 1024) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // A user without an entry is reported as error 0 with found null.
        if (error != 0 || !found || !found->pw_dir) {
            return std::nullopt;
        }
        // Copied because pw_dir points into buffer.
        return std::string(found->pw_dir);
    }
}

}  // namespace nolta
