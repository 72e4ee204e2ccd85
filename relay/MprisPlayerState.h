#pragma once

#include <optional>
#include <string>

typedef struct _GVariant GVariant;

namespace nolta {

// One read of a player's org.mpris.MediaPlayer2.Player properties, in the relay's terms. Values of an
// unexpected type count as absent, so odd metadata gives a valid line or the empty shape.
struct MprisPlayerState {
    std::optional<std::string> title;   // xesam:title
    std::optional<std::string> artist;  // xesam:artist, a list joined with ", "
    std::optional<std::string> album;   // xesam:album
    std::optional<double> duration;     // mpris:length in seconds; none when negative
    std::string artUrl;                 // mpris:artUrl
    std::string url;                    // xesam:url, the track's own address
    std::string track;                  // identity of the track: trackid, URL, title, artist
    std::string trackId;                // mpris:trackid, "" when absent or not an object path
    std::string status;                 // PlaybackStatus as published
    double rate = 1.0;                  // an absent Rate means normal speed
    double position = 0;                // seconds

    bool playing() const { return status == "Playing"; }

    // From the a{sv} that Properties.GetAll answers.
    static MprisPlayerState fromProperties(GVariant* properties);
    // From a Metadata a{sv} alone.
    static MprisPlayerState fromMetadata(GVariant* metadata);
};

}  // namespace nolta
