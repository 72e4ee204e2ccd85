#pragma once

#include <optional>
#include <string>

namespace nolta {

// The cover address a running player publishes for its current track.
class PlayerArtworkAddress {
public:
    virtual ~PlayerArtworkAddress() = default;
    // The address (as the player wrote it) of the player with this bundle id, or none when no such player
    // runs or it publishes none. Blocking; called on a worker queue, never on the main thread.
    virtual std::optional<std::string> artworkAddress(const std::string& bundleID) = 0;
};

}  // namespace nolta
