#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

typedef struct _GVariant GVariant;

namespace nolta {

// One read of a player's org.mpris.MediaPlayer2.Player properties, in the relay's terms. Values of an
// unexpected type count as absent, so odd metadata gives a valid line or the empty shape. Title, artist and
// album are cut to `maximumTextBytes`, so a player's huge metadata costs the relay and the program no more
// than a long title does.
struct MprisPlayerState {
    static constexpr std::size_t maximumTextBytes = 4096;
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

    // `text` cut to at most `maximumBytes`, before the UTF-8 character that would not fit whole.
    static std::string_view cut(std::string_view text, std::size_t maximumBytes = maximumTextBytes);
};

}  // namespace nolta
