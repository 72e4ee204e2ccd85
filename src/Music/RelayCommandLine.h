#pragma once

#include <string>

namespace nolta {

// How the relay process is run: the loader script with the relay library as its only argument.
struct RelayCommandLine {
    std::string executable = "/usr/bin/perl";
    std::string script;   // absolute path of playback-relay.pl; empty without a resource directory
    std::string library;  // absolute path of PlaybackRelay.so

    // The shipped layout: both files in the relay's directory (<prefix>/lib/nolta beside <prefix>/bin/nolta).
    static RelayCommandLine inResourceDirectory(const std::string& directory)
    {
        if (directory.empty()) {
            return {};
        }
        return {"/usr/bin/perl", directory + "/playback-relay.pl", directory + "/PlaybackRelay.so"};
    }
};

}  // namespace nolta
