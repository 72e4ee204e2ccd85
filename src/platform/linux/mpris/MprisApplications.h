#pragma once

#include "platform/PlayerArtworkAddress.h"
#include "platform/RunningApplications.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nolta {

class ActivationTokens;
class MainQueue;
class MprisClientThread;
class SerialQueue;

// The running applications the notch knows are the MPRIS players: a process id names the player whose
// bus name belongs to it (as the command channel finds it); its DesktopEntry, else its bus name's player
// part, else its window's class names the desktop file, whose Icon= gives the badge. The bus is read on
// the MPRIS client's thread, desktop files and windows on a queue of their own; the main thread answers
// from what has arrived and asks again in the background for what it does not know or knew a while ago.
class MprisApplications final : public RunningApplications, public PlayerArtworkAddress {
public:
    static constexpr double refreshAfter = 5;      // seconds an answer counts as current
    static constexpr double addressDeadline = 3;   // seconds artworkAddress waits for the players' answer

    // `tokens`: where the compositor hands out activation tokens (Wayland), which a Raise over MPRIS cannot
    // carry; none elsewhere.
    MprisApplications(std::shared_ptr<MprisClientThread> client, MainQueue& mainQueue,
                      ActivationTokens* tokens = nullptr);
    ~MprisApplications() override;

    std::optional<RunningApplication> application(std::int32_t pid) const override;
    // With activation tokens, a token handed to the application a desktop entry of the player names, when the
    // player's process owns that name on the bus. Otherwise MPRIS Raise, when the player says CanRaise, else
    // its window (or a helper's) raised and focused.
    void activate(std::int32_t pid) override;
    // The mpris:artUrl of a player whose bundle id is `bundleID`. Blocks up to addressDeadline; logs when
    // the players did not answer by then.
    std::optional<std::string> artworkAddress(const std::string& bundleID) override;

    // The player part of an MPRIS bus name, without an instance suffix: "org.mpris.MediaPlayer2.chromium.
    // instance1234" gives "chromium"; "" for a name that is no player's.
    static std::string playerOfBusName(const std::string& busName);
    // The desktop entries that may name a player, best first and each once: its DesktopEntry, its bus
    // name's player part, its window's class names, each also in lower case.
    static std::vector<std::string> desktopEntryCandidates(const std::string& desktopEntry, const std::string& busName,
                                                           const std::vector<std::string>& windowClass);
    // The application named by the first candidate that has a desktop file with an icon (its bundle id, its
    // icon), else by the first candidate alone, without an icon. Reads the desktop files.
    static RunningApplication applicationOf(const std::vector<std::string>& candidates);

    // Where an application that owns `busName` serves org.freedesktop.Application: "org.gnome.Lollypop"
    // gives "/org/gnome/Lollypop", a "-" becomes "_".
    static std::string applicationObjectPath(const std::string& busName);

    // The bundle id of a player with this DesktopEntry: the entry itself, except that Spotify's two names
    // ("spotify", "com.spotify.Client") become "com.spotify.client".
    static std::string bundleIDForDesktopEntry(const std::string& desktopEntry);
    // The Icon= of the desktop file `<desktopEntry>.desktop`, as an icon name or an absolute file; "" when
    // there is no such file or it names no icon. Reads the desktop files: not on the main thread.
    static std::string iconOfDesktopEntry(const std::string& desktopEntry);

private:
    struct State;
    void lookUp(std::int32_t pid) const;
    void handOverToken(std::int32_t pid, const std::vector<std::string>& entries, std::function<void()> raiseOtherwise);

    std::shared_ptr<MprisClientThread> client_;
    MainQueue& mainQueue_;
    ActivationTokens* tokens_;
    std::shared_ptr<State> state_;
    std::shared_ptr<SerialQueue> desktop_;  // desktop files and the X server's windows
};

}  // namespace nolta
