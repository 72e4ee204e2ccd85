/*
 * Checks how a media player on the bus is matched to an installed application, and how its helper
 * processes are found. A bus name yields the player's part, that part joins the desktop entry and
 * window class in a list of candidates, and the list is searched for a desktop file. The tests
 * take these steps one by one from tables; the last one starts real shells and looks for their
 * descendants.
 */
#include "platform/linux/mpris/MprisApplications.h"
#include "platform/linux/mpris/PlayerWindows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program; passing it on gives the child this process's
// environment.
extern char** environ;

using namespace nolta;

namespace {

TEST(PlayerApplications, TheBusNamesPlayerPartWithoutItsInstance)
{
    // A trailing instance part goes when digits or underscores follow the word, as in instance1234
    // and instance_1_42. A name outside the MPRIS prefix gives an empty player.
    const std::pair<const char*, const char*> cases[] = {
        {"org.mpris.MediaPlayer2.chromium.instance1234", "chromium"},
        {"org.mpris.MediaPlayer2.vlc", "vlc"},
        {"org.mpris.MediaPlayer2.vlc.instance77", "vlc"},
        {"org.mpris.MediaPlayer2.firefox.instance_1_42", "firefox"},
        {"org.mpris.MediaPlayer2.spotify", "spotify"},
        {"org.mpris.MediaPlayer2.io.bassi.Amberol", "io.bassi.Amberol"},
        {"org.mpris.MediaPlayer2.mpv.instancefoo", "mpv.instancefoo"},  // no counter: part of the name
        {"org.mpris.MediaPlayer2.", ""},
        {"org.freedesktop.DBus", ""},
    };
    for (const auto& [busName, player] : cases) {
        EXPECT_EQ(MprisApplications::playerOfBusName(busName), player) << busName;
    }
}

TEST(PlayerApplications, DesktopEntryThenBusNameThenWindowClassEachOnce)
{
    // Each name is followed by its lower-case form, and what is already listed is left out: Player
    // gives Player and player, while chromium from the bus name swallows the same name from the
    // window class.
    const struct {
        std::string desktopEntry;
        std::string busName;
        std::vector<std::string> windowClass;
        std::vector<std::string> candidates;
    } cases[] = {
        {"vlc", "org.mpris.MediaPlayer2.vlc", {"vlc", "vlc"}, {"vlc"}},
        {"", "org.mpris.MediaPlayer2.chromium.instance1234", {"chromium", "Chromium"}, {"chromium", "Chromium"}},
        {"", "org.mpris.MediaPlayer2.Player.instance9", {"helper", "Helper"}, {"Player", "player", "helper", "Helper"}},
        {"org.gnome.Rhythmbox3", "org.mpris.MediaPlayer2.rhythmbox", {},
         {"org.gnome.Rhythmbox3", "org.gnome.rhythmbox3", "rhythmbox"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MprisApplications::desktopEntryCandidates(c.desktopEntry, c.busName, c.windowClass), c.candidates)
            << c.busName;
    }
}

TEST(PlayerApplications, TheFirstCandidateWithADesktopFileNamesTheApplication)
{
    // mpv's desktop file is installed with mpv; the others exist nowhere.
    const struct {
        std::vector<std::string> candidates;
        RunningApplication application;
    } cases[] = {
        {{"mpv"}, {"mpv", "mpv"}},
        {{"no-such-player", "mpv"}, {"mpv", "mpv"}},        // bus name without a desktop file, window class mpv
        {{"no-such-player", "other-player"}, {"no-such-player", ""}},  // a player still, without a badge
        {{"spotify"}, {"com.spotify.client", ""}},
        {{}, {"", ""}},
    };
    // Without any desktop file the first candidate still supplies the name, with the second value
    // left empty; an empty list gives two empty values.
    for (const auto& c : cases) {
        EXPECT_EQ(MprisApplications::applicationOf(c.candidates), c.application)
            << (c.candidates.empty() ? std::string() : c.candidates.front());
    }
}

pid_t spawn(std::vector<const char*> argv)
{
    // The spawn call needs a null at the end of the arguments; the vector is a copy, so the
    // caller's stays as it was.
    argv.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv.data()), environ), 0);
    return pid;
}

TEST(PlayerApplications, AProcesssDescendantsAreItsChildrenAndTheirChildren)
{
    // A shell that starts a sleeping child which starts another: the helpers a player may run.
    const pid_t shell = spawn({"sh", "-c", "sh -c 'sleep 30 & wait' & wait"});
    std::vector<std::int32_t> found;
    // The grandchild exists only once both shells have got going, so this asks again every 50 ms,
    // for about five seconds at most.
    for (int attempt = 0; attempt < 100 && found.size() < 2; ++attempt) {
        ::usleep(50000);
        found = PlayerWindows::descendants(shell);
    }
    // The inner shell and its sleep. Both shells put their command in the background and wait,
    // which keeps each alive as a parent of its own.
    EXPECT_EQ(found.size(), 2u);
    EXPECT_EQ(std::count(found.begin(), found.end(), shell), 0);
    EXPECT_TRUE(PlayerWindows::descendants(0x7ffffff0).empty());
    // Ending the shell would leave its descendants running, so they are signalled by pid first.
    // Only the shell is this process's own child and can be waited for.
    for (const std::int32_t child : found) {
        ::kill(child, SIGTERM);
    }
    ::kill(shell, SIGTERM);
    ::waitpid(shell, nullptr, 0);
}

}  // namespace
