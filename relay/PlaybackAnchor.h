#pragma once

#include <optional>
#include <string>

namespace nolta {

// The position and instant a line reports. Players do not signal their position as it advances, so the
// anchor moves only when the playback curve changed: another track, status or rate, a seek, or a reported
// position more than a second away from where the last anchor says it should be. A position that stays put
// while playing (a player that stalls, or never reports one) re-anchors once, not on every reading.
// Unchanged playback thus gives unchanged lines.
class PlaybackAnchor {
public:
    struct Reading {
        std::string track;   // identity of the track on its player
        std::string status;  // "Playing", "Paused", "Stopped"
        double rate = 1.0;
        double position = 0;  // seconds, as the player reported it at `now`
        double now = 0;       // seconds since 1970
    };

    struct Anchor {
        double elapsed = 0;
        double timestamp = 0;
    };

    static constexpr double tolerance = 1.0;

    // The next read re-anchors whatever it finds (the player reported a seek).
    void noteSeek() { seeked_ = true; }

    Anchor update(const Reading& reading);

private:
    std::optional<Reading> last_;  // the reading the anchor was taken from
    double previousPosition_ = 0;  // of the reading before this one
    bool stallAnchored_ = false;   // the anchor already holds the position that stays put
    bool seeked_ = false;
};

}  // namespace nolta
