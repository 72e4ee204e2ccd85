/*
 * Keeps one activity record per player, stamped from a single growing counter, and works out the
 * order of preference from those stamps each time it is asked.
 */
#include "PlayerChoice.h"

#include <algorithm>

namespace nolta {

void PlayerChoice::noteActivity(const std::string& player, bool playing)
{
    const std::uint64_t now = ++sequence_;
    auto it = std::find_if(players_.begin(), players_.end(), [&](const Activity& a) { return a.player == player; });
    if (it == players_.end()) {
        players_.push_back({player, false, 0, 0});
        it = std::prev(players_.end());
    }
    // Only the step into playing takes a new start stamp, so a track change in a player that
    // already plays does not lift it above one that started later.
    if (playing && !it->playing) {
        it->startedPlaying = now;
    }
    it->playing = playing;
    it->lastChange = now;
}

void PlayerChoice::forget(const std::string& player)
{
    std::erase_if(players_, [&](const Activity& a) { return a.player == player; });
}

std::optional<std::string> PlayerChoice::current() const
{
    auto ranked = ranking();
    if (ranked.empty()) {
        return std::nullopt;
    }
    return std::move(ranked.front());
}

std::vector<std::string> PlayerChoice::ranking() const
{
    std::vector<const Activity*> order;
    order.reserve(players_.size());
    for (const auto& a : players_) {
        order.push_back(&a);
    }
    std::sort(order.begin(), order.end(), [](const Activity* a, const Activity* b) {
        if (a->playing != b->playing) {
            return a->playing;
        }
        // If A starts at 1, B starts at 2 and A changes at 3, B leads. When B pauses at 4, A leads
        // as the only one playing.
        return a->playing ? a->startedPlaying > b->startedPlaying : a->lastChange > b->lastChange;
    });
    std::vector<std::string> names;
    names.reserve(order.size());
    for (const Activity* a : order) {
        names.push_back(a->player);
    }
    return names;
}

}  // namespace nolta
