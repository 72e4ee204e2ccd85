#!/usr/bin/python3
"""Players as people run them, under a real window manager (openbox): one that says CanRaise=false and
publishes no DesktopEntry, as VLC and Chromium do, whose window belongs to a helper process it started.
A click on the cover brings that window to the front, again and again with another window raised in
between; its badge comes from the desktop entry its bus name names.

    players_tests.py CASE --nolta BINARY --tools DIR [--artifacts DIR]
    players_tests.py player NAME WINDOW_TOOL     (the scripted player itself)
"""

import os
import subprocess
import sys

import desktop_tests
from desktop_tests import BADGE, DEADLINE, Desktop, MusicPanel, is_near
from nolta_session import wait_until

AWAY = desktop_tests.AWAY
PLAYER = "raiseme"
BADGE_RED = (0xD0, 0x20, 0x20)
COVERLESS = (18, 18, 18)


def be_player(name, window_tool):
    """An MPRIS player without Raise's help: its window is a child's, carrying the child's pid."""
    import scripted_mpris
    from gi.repository import Gio, GLib

    helper = subprocess.Popen([window_tool, "show", "Spieler", name, name.capitalize()], stdout=subprocess.PIPE,
                              text=True)
    window = helper.stdout.readline().strip()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    scripted_mpris.serve(bus, {"Identity": GLib.Variant("s", "Ohne Raise"), "CanRaise": GLib.Variant("b", False)},
                         scripted_mpris.playing("Fenster", "Helfer"))
    Gio.bus_own_name_on_connection(bus, f"org.mpris.MediaPlayer2.{name}.instance{os.getpid()}",
                                   Gio.BusNameOwnerFlags.NONE, None, None)
    print(window, flush=True)
    try:
        GLib.MainLoop().run()
    finally:
        helper.kill()


def active_window(s):
    out = subprocess.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], env=s.env(), capture_output=True, text=True,
                         timeout=10).stdout
    return int(out.rsplit(" ", 1)[-1].strip().rstrip(","), 16) if "#" in out else 0


def case_player_without_raise(s, nolta):
    """CanRaise=false, no DesktopEntry, the window a helper's: the badge from the bus name's desktop entry,
    and every click on the cover activates the window, also after another one was raised."""
    tool = os.path.join(s.tools, "player_window")
    icon = os.path.join(s.dir, "raiseme.png")
    subprocess.run(["convert", "-size", "64x64", "xc:#%02x%02x%02x" % BADGE_RED, icon], check=True, timeout=30)
    applications = os.path.join(s.data_home, "applications")
    os.makedirs(applications, exist_ok=True)
    with open(os.path.join(applications, PLAYER + ".desktop"), "w") as entry:
        entry.write(f"[Desktop Entry]\nType=Application\nName=Ohne Raise\nExec=true\nIcon={icon}\n")

    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start()
    player = subprocess.Popen([sys.executable, os.path.abspath(__file__), "player", PLAYER, tool],
                              env=s.env(), stdout=subprocess.PIPE, text=True)
    other = subprocess.Popen([tool, "show", "Anderes", "other", "Other"], env=s.env(), stdout=subprocess.PIPE,
                             text=True)
    try:
        window = int(player.stdout.readline().strip(), 16)
        other_window = int(other.stdout.readline().strip(), 16)
        panel = MusicPanel(d)
        panel.open()

        def badge_red():
            x, y, size = BADGE
            return is_near(panel.colour(x + size // 2, y + size // 2), BADGE_RED, 40)
        wait_until(badge_red, DEADLINE, "the badge from raiseme.desktop")
        for attempt in range(4):
            subprocess.run([tool, "activate", hex(other_window)], env=s.env(), check=True, timeout=10)
            wait_until(lambda: active_window(s) == other_window, DEADLINE, f"the other window active ({attempt})")
            if not d.is_open():
                panel.open()
            panel.click(*desktop_tests.COVER_CENTRE)
            wait_until(lambda: active_window(s) == window, DEADLINE, f"the player's window active ({attempt})")
        print(f"the player's window came to the front on each of 4 clicks")
    finally:
        for process in (player, other):
            process.kill()
            process.wait()


CASES = {
    "player_without_raise": (case_player_without_raise, {"window_manager": True}),
}

if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "player":
        be_player(sys.argv[2], sys.argv[3])
        sys.exit(0)
    sys.exit(desktop_tests.main(CASES))
