#!/usr/bin/python3
"""Nolta under a flood of its own notifications from another program on the session bus: the notch still
answers right after the flood, its memory stays where it was, and SIGTERM ends it during one.

    flood_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR]
    flood_tests.py --flood BUS_ADDRESS RATE SECONDS   (the flooding program itself)
"""

import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

RATE = 10000      # signals a second, alternating open and close
SECONDS = 10
RSS_CEILING_MIB = 40  # what the flood may add; one opening costs a few MiB


def flood(address, rate, seconds):
    """Sends alternating open and close signals at `rate` a second for `seconds`, from a connection of its own."""
    from gi.repository import Gio
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    start = time.monotonic()
    sent = 0
    while True:
        elapsed = time.monotonic() - start
        if elapsed >= seconds:
            break
        due = int(elapsed * rate) + 1
        while sent < due:
            bus.emit_signal(None, "/", "de.vexa.nolta", "close" if sent % 2 else "open", None)
            sent += 1
        bus.flush_sync(None)
        time.sleep(0.002)
    bus.flush_sync(None)
    print(sent, flush=True)


if len(sys.argv) == 5 and sys.argv[1] == "--flood":
    flood(sys.argv[2], int(sys.argv[3]), float(sys.argv[4]))
    sys.exit(0)

import desktop_tests  # noqa: E402
from bus_tests import rss_mib  # noqa: E402
from desktop_tests import AWAY, Desktop  # noqa: E402
from nolta_session import wait_until  # noqa: E402


def start_flood(s, seconds):
    return subprocess.Popen([sys.executable, os.path.abspath(__file__), "--flood", s.bus_address, str(RATE),
                             str(seconds)], stdout=subprocess.PIPE, text=True)


def case_signal_flood(s, nolta):
    """10 000 alternating open and close signals a second, for ten seconds, twice: after each flood the notch
    opens on the next signal and closes on the one after, the flood leaves no memory behind, and SIGTERM in
    the middle of a third flood ends Nolta with status 0."""
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start()
    s.dbus_signal("open")
    d.wait_open()
    s.dbus_signal("close")
    d.wait_closed()
    before = rss_mib(s.nolta.pid)
    for round_ in range(2):
        sender = start_flood(s, SECONDS)
        sent = int(sender.communicate(timeout=SECONDS + 60)[0])
        ended = time.monotonic()
        # The flood ends on a close: the notch is to be closed now.
        d.wait_closed()
        s.dbus_signal("open")
        d.wait_open(f"the open signal after flood {round_ + 1}")
        print(f"flood {round_ + 1}: {sent} signals; opened {time.monotonic() - ended:.2f} s after its end; "
              f"resident {rss_mib(s.nolta.pid):.0f} MiB (before: {before:.0f} MiB)")
        s.dbus_signal("close")
        d.wait_closed()
    grown = rss_mib(s.nolta.pid) - before
    assert grown < RSS_CEILING_MIB, f"the floods left {grown:.0f} MiB more resident"

    sender = start_flood(s, SECONDS)
    wait_until(lambda: sender.poll() is None and time.sleep(2) is None, 10, "the third flood under way")
    asked = time.monotonic()
    assert s.stop_nolta(signal.SIGTERM, timeout=5) == 0
    print(f"ended {time.monotonic() - asked:.2f} s after SIGTERM during a flood")
    sender.kill()
    sender.wait()


CASES = {
    "signal_flood": (case_signal_flood, {}),
}

if __name__ == "__main__":
    sys.exit(desktop_tests.main(CASES))
