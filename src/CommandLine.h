#pragma once

#include <string>

namespace nolta {

// What the command line asks of this start: run Nolta (or hand the request to the session's running one), print
// help or the version, or send the running one a request.
struct CommandLine {
    enum class Action { run, help, version, open, close, toggle, ringLight, error };

    Action action = Action::run;
    std::string error;  // what was wrong, for `error`

    static CommandLine parse(int argc, const char* const* argv);
    static std::string help();
};

}  // namespace nolta
