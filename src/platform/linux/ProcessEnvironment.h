#pragma once

#include <optional>

namespace nolta::ProcessEnvironment {

// Sets the variables Nolta chooses for Qt and Mesa, each only where the user set none: Qt's platform (xcb,
// also in a Wayland session), the update-request delay of one refresh of the primary screen, one software
// rasteriser thread, no depth buffer. Called first in main: setenv while another thread reads the
// environment (GLib's logging, gettext) can crash that thread, so this aborts when a second thread exists.
void prepare();

// Sets one variable, or leaves a value the user chose when `keepUsers`. Aborts, naming the variable, when
// the process has more than one thread.
void set(const char* name, const char* value, bool keepUsers = true);

// The threads of this process (from /proc/self/task); none when that cannot be read.
std::optional<int> threadCount();

}  // namespace nolta::ProcessEnvironment
