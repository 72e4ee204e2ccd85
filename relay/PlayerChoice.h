#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nolta {

// Which player counts as the now-playing application: among the players that play, the one that most
// recently started playing; when none plays, the one that changed last. The relay and the program's
// playback commands follow the same rule so that commands reach the player the notch shows.
class PlayerChoice {
public:
    // A player appeared, or something about it changed; `playing` is its status now.
    void noteActivity(const std::string& player, bool playing);
    void forget(const std::string& player);

    std::optional<std::string> current() const;

    // Every known player, most preferred first.
    std::vector<std::string> ranking() const;

private:
    struct Activity {
        std::string player;
        bool playing = false;
        std::uint64_t startedPlaying = 0;
        std::uint64_t lastChange = 0;
    };

    std::vector<Activity> players_;
    std::uint64_t sequence_ = 0;  // orders events; never repeats, so there are no ties
};

}  // namespace nolta
