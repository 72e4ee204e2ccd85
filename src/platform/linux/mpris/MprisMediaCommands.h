#pragma once

#include "platform/MediaCommands.h"

#include <memory>

namespace nolta {

// Playback commands over MPRIS on the session bus: to the player whose process is `pid`, else to the most
// recently active player (the rule the relay uses to choose what it reports). Calls are asynchronous and
// never wait for the player. Create and use on the thread whose GLib main context the event loop runs (the
// Qt main thread).
class MprisMediaCommands final : public MediaCommands {
public:
    MprisMediaCommands();
    ~MprisMediaCommands() override;

    void send(MediaCommand command, std::int32_t pid) override;
    void setElapsedTime(double seconds, std::int32_t pid) override;

private:
    struct Players;
    std::unique_ptr<Players> players_;
};

}  // namespace nolta
