#!/usr/bin/python3
"""Nolta and what happens on its session bus: players that never answer, a bus that goes away. Each case
starts its own virtual session (see desktop_tests.py) and checks that the notch keeps answering.

    bus_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR]
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "relay"))
import desktop_tests  # noqa: E402
import hung_player  # noqa: E402
from desktop_tests import AWAY, ON_NOTCH, Desktop  # noqa: E402
from nolta_session import holds_for, wait_until  # noqa: E402

# Far below the 25 s a call to a hung player waits, and generous for a loaded machine.
NOT_HELD_UP = 3.0


def bus_names(s):
    done = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                           "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"],
                          env=s.env(), capture_output=True, text=True, timeout=30)
    return done.stdout


def start_hung_player(s, instance):
    """A player that owns org.mpris.MediaPlayer2.<instance> and never answers."""
    process = s._spawn("hung-" + instance, [sys.executable, hung_player.__file__, instance])
    wait_until(lambda: '"%s%s"' % (hung_player.PREFIX, instance) in bus_names(s), 20, "the hung player's name")
    return process


def case_hung_players(s, nolta):
    """With a player on the bus that never answers, and another that appears while Nolta runs, the notch
    still opens at once on the D-Bus signal and on hover."""
    d = Desktop(s, nolta)
    d.move(AWAY)
    start_hung_player(s, "hung1")
    d.start()
    start_hung_player(s, "hung2")

    s.dbus_signal("open")
    wait_until(d.is_open, NOT_HELD_UP, "the open signal to open the notch")
    s.dbus_signal("close")
    d.wait_closed()
    d.move(ON_NOTCH)
    wait_until(d.is_open, NOT_HELD_UP, "the pointer to open the notch")
    d.move(AWAY)
    d.wait_closed()
    assert s.stop_nolta() == 0


def case_bus_goes_away(s, nolta):
    """The session bus dies while Nolta runs: Nolta keeps running and its notch still opens on hover."""
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start()
    s.dbus_signal("open")
    d.wait_open()
    s.dbus_signal("close")
    d.wait_closed()

    s.end(dict(s.processes)["dbus"])
    assert holds_for(s.nolta_running, 3.0), "Nolta ended with its bus"
    d.move(ON_NOTCH)
    d.wait_open()
    d.move(AWAY)
    d.wait_closed()
    assert s.stop_nolta() == 0


CASES = {
    "hung_players": (case_hung_players, {}),
    "bus_goes_away": (case_bus_goes_away, {}),
}

if __name__ == "__main__":
    desktop_tests.CASES = CASES  # the desktop tests' runner, with these cases
    sys.exit(desktop_tests.main())
