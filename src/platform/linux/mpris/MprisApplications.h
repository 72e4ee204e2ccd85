#pragma once

#include "platform/PlayerArtworkAddress.h"
#include "platform/RunningApplications.h"

#include <memory>
#include <string>

namespace nolta {

class MainQueue;
class MprisClientThread;

// The running applications the notch knows are the MPRIS players: a process id names the player whose
// bus name belongs to it (as the command channel finds it), its DesktopEntry the desktop file, whose Icon=
// gives the badge. Everything is read on the MPRIS client's thread; the main thread answers from what has
// arrived and asks again in the background for what it does not know or knew a while ago.
class MprisApplications final : public RunningApplications, public PlayerArtworkAddress {
public:
    static constexpr double refreshAfter = 5;      // seconds an answer counts as current
    static constexpr double addressDeadline = 3;   // seconds artworkAddress waits for the players' answer

    MprisApplications(std::shared_ptr<MprisClientThread> client, MainQueue& mainQueue);
    ~MprisApplications() override;

    std::optional<RunningApplication> application(std::int32_t pid) const override;
    // MPRIS Raise, when the player says CanRaise.
    void activate(std::int32_t pid) override;
    // The mpris:artUrl of a player whose bundle id is `bundleID`. Blocks up to addressDeadline.
    std::optional<std::string> artworkAddress(const std::string& bundleID) override;

    // The bundle id of a player with this DesktopEntry: the entry itself, except that Spotify's two names
    // ("spotify", "com.spotify.Client") become "com.spotify.client".
    static std::string bundleIDForDesktopEntry(const std::string& desktopEntry);
    // The Icon= of the desktop file `<desktopEntry>.desktop`, as an icon name or an absolute file; "" when
    // there is no such file or it names no icon. Reads the desktop files: not on the main thread.
    static std::string iconOfDesktopEntry(const std::string& desktopEntry);

private:
    struct State;
    void lookUp(std::int32_t pid) const;

    std::shared_ptr<MprisClientThread> client_;
    MainQueue& mainQueue_;
    std::shared_ptr<State> state_;
};

}  // namespace nolta
