#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nolta::ProcessEnvironment {

struct Variable {
    std::string name;
    std::string value;
};

// The variables Nolta sets for Qt and Mesa, each only where the user set none: Qt's platform (xcb, also in a
// Wayland session), the update-request delay of one refresh of the primary screen, one software rasteriser
// thread, no depth buffer. Starts no thread; main sets them first thing, while it is the only thread.
std::vector<Variable> chosen();

// Aborts, naming `name`, when the process has more than one thread: setenv while another thread reads the
// environment (GLib's logging, gettext) can crash that thread.
void requireOneThread(const char* name);

// The threads of this process (from /proc/self/task); none when that cannot be read.
std::optional<int> threadCount();

}  // namespace nolta::ProcessEnvironment
