#pragma once

#include <map>
#include <string>
#include <vector>

namespace nolta {

// How a notification folds into the others of a burst (those that arrive before the main loop takes them):
// of the names that share a `group` the last to arrive stands for all, as the last of "open" and "close"
// says whether the notch is to be open; a name that `toggles` something and arrived an even number of times
// in the burst toggles nothing. Without a group a name is a group of its own.
struct NotificationFolding {
    std::string group;
    bool toggles = false;
};

// A burst of notifications, folded as it comes, so that any burst costs what one notification of each group
// costs, in memory and in work for the main loop.
class NotificationBurst {
public:
    void declare(const std::string& name, NotificationFolding folding);

    // True for the first arrival of a burst: the caller schedules one `take()`.
    bool add(const std::string& name);

    // The names to deliver, one per group, in the order their groups last arrived; the next `add` starts a new
    // burst.
    std::vector<std::string> take();

private:
    struct Pending {
        std::string last;
        unsigned long arrivals = 0;
        unsigned long lastArrival = 0;
        bool toggles = false;
    };
    std::map<std::string, NotificationFolding> foldings_;
    std::map<std::string, Pending> pending_;  // by group
    unsigned long arrivals_ = 0;
};

}  // namespace nolta
