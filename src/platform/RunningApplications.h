#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace nolta {

// A running application as the notch knows it.
struct RunningApplication {
    std::string bundleID;  // e.g. "mpv", "org.gnome.Rhythmbox3"; "" when it names none
    std::string iconName;  // the icon theme's name (or an absolute file) for its badge; "" for none
    bool operator==(const RunningApplication&) const = default;
};

// The desktop's running applications, found by process id. Main thread.
class RunningApplications {
public:
    virtual ~RunningApplications() = default;
    // Answers at once from what the platform has already seen; none when no application with that id is
    // known. A read inside an observation scope registers interest: its observer learns when the answer
    // may have changed.
    virtual std::optional<RunningApplication> application(std::int32_t pid) const = 0;
    // Brings the application to the front where it lets itself be raised; otherwise nothing. Returns at once.
    virtual void activate(std::int32_t pid) = 0;
};

}  // namespace nolta
