/*
 * Counts failures in a row and turns the count into the next wait.
 */
#include "base/Reconnection.h"

#include <algorithm>

namespace nolta {

void Reconnection::connected(Instant at)
{
    upSince_ = at;
}

std::optional<double> Reconnection::failed(Instant at)
{
    if (upSince_ && at - *upSince_ >= rules_.steady) {
        failures_ = 0;
    }
    upSince_.reset();
    ++failures_;
    if (failures_ > rules_.tries) {
        return std::nullopt;
    }
    // By default the waits are 0.5, 1, 2, 4 and 8 seconds.
    double wait = rules_.first;
    for (int i = 1; i < failures_ && wait < rules_.longest; ++i) {
        wait *= 2;
    }
    return std::min(wait, rules_.longest);
}

}  // namespace nolta
