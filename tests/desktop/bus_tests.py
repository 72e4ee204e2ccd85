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
import raw_signal  # noqa: E402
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


def rss_mib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0


def case_huge_signal(s, nolta):
    """A 70 MB close signal from some program on the bus is no notification, and the three signals still
    work after it; a signal with arguments does not count either."""
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start()
    s.dbus_signal("open")
    d.wait_open()

    raw_signal.send("close", 70 * 1000 * 1000, s.bus_address)
    raw_signal.send("close", 3, s.bus_address)
    assert holds_for(d.is_open, 1.0), "a close signal with arguments closed the notch"
    s.dbus_signal("close")
    d.wait_closed()
    s.dbus_signal("ringlight")
    wait_until(d.glow_shown, desktop_tests.DEADLINE, "the ring light after the huge signal")
    s.dbus_signal("ringlight")
    s.dbus_signal("open")
    d.wait_open()
    print("resident after the 70 MB signal: %.0f MiB" % rss_mib(s.nolta.pid))
    assert s.stop_nolta() == 0


def case_signals_after_bus_returns(s, nolta):
    """The bus goes away and comes back at the same address: the signals work again."""
    socket_path = os.path.join(s.runtime, "bus")
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start(env_changes={"DBUS_SESSION_BUS_ADDRESS": "unix:path=" + socket_path})
    s.dbus_signal("open")
    d.wait_open()
    s.dbus_signal("close")
    d.wait_closed()

    s.end(dict(s.processes)["dbus"])
    s.processes = [(name, p) for name, p in s.processes if name != "dbus"]
    if os.path.exists(socket_path):
        os.unlink(socket_path)
    assert holds_for(s.nolta_running, 2.0), "Nolta ended with its bus"
    s._start_bus()

    def opens():
        s.dbus_signal("open")
        return holds_for(d.is_open, 0.3)
    # Nolta tries again after a pause that grows while the bus is away; the first tries come within seconds.
    wait_until(opens, 45, "the open signal once the bus is back", interval=0.5)
    s.dbus_signal("close")
    d.wait_closed()
    assert s.stop_nolta() == 0


CASES = {
    "huge_signal": (case_huge_signal, {}),
    "signals_after_bus_returns": (case_signals_after_bus_returns, {}),
    "hung_players": (case_hung_players, {}),
    "bus_goes_away": (case_bus_goes_away, {}),
}

if __name__ == "__main__":
    sys.exit(desktop_tests.main(CASES))
