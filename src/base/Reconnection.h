#pragma once

#include "base/Clock.h"

#include <optional>

namespace nolta {

// When a lost connection is tried again: `first` seconds after the loss, each next wait twice the last, at
// most `longest`; after `tries` new connections in a row that failed, no more. A connection that lasted
// `steady` seconds starts the count again.
class Reconnection {
public:
    struct Rules {
        double first = 0.5;
        double longest = 8;
        int tries = 5;
        double steady = 60;
    };
    explicit Reconnection(Rules rules) : rules_(rules) {}

    // The connection, the first or a new one, is up.
    void connected(Instant at);
    // It failed: lost, or a new one that did not come up. Seconds until the next try; none once the tries
    // are used up.
    std::optional<double> failed(Instant at);

    const Rules& rules() const { return rules_; }

private:
    Rules rules_;
    int failures_ = 0;
    std::optional<Instant> upSince_;
};

}  // namespace nolta
