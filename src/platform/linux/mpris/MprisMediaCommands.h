#pragma once

#include "platform/MediaCommands.h"

#include <memory>

namespace nolta {

class MprisClientThread;

// Playback commands over MPRIS on the session bus: to the player whose process is `pid`, else to the most
// recently active player (the rule the relay uses to choose what it reports). Each command is handed to
// the MPRIS client's own thread and the call returns at once; nothing waits for the player, and without a
// bus commands are dropped.
class MprisMediaCommands final : public MediaCommands {
public:
    MprisMediaCommands();
    // Through a client the program shares with its other MPRIS users.
    explicit MprisMediaCommands(std::shared_ptr<MprisClientThread> client);
    ~MprisMediaCommands() override;

    void send(MediaCommand command, std::int32_t pid) override;
    void setElapsedTime(double seconds, std::int32_t pid) override;

private:
    std::shared_ptr<MprisClientThread> client_;
};

}  // namespace nolta
