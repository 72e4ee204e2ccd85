/*
 * Folds a burst of notifications into one entry per group, which add() updates and take() turns
 * into the names to deliver. Nothing here locks, so calls must not overlap.
 */
#include "base/NotificationBurst.h"

#include <algorithm>

namespace nolta {

void NotificationBurst::declare(const std::string& name, NotificationFolding folding)
{
    foldings_[name] = std::move(folding);
}

bool NotificationBurst::add(const std::string& name)
{
    // Read before the insertion below, which would make it false every time.
    const bool first = pending_.empty();
    const auto folding = foldings_.find(name);
    const bool declared = folding != foldings_.end() && !folding->second.group.empty();
    Pending& pending = pending_[declared ? folding->second.group : name];
    pending.last = name;
    pending.toggles = folding != foldings_.end() && folding->second.toggles;
    ++pending.arrivals;
    pending.lastArrival = ++arrivals_;
    return first;
}

std::vector<std::string> NotificationBurst::take()
{
    std::vector<const Pending*> order;
    for (const auto& [group, pending] : pending_) {
        // A toggle that arrived three times is delivered once, one that arrived twice not at all.
        if (!pending.toggles || pending.arrivals % 2 == 1) {
            order.push_back(&pending);
        }
    }
    // The map is ordered by group; arrivals a, b, a must give b, a.
    std::sort(order.begin(), order.end(), [](const Pending* a, const Pending* b) { return a->lastArrival < b->lastArrival; });
    std::vector<std::string> names;
    names.reserve(order.size());
    for (const Pending* pending : order) {
        names.push_back(pending->last);
    }
    pending_.clear();
    return names;
}

}  // namespace nolta
