#!/usr/bin/python3
"""Nolta through XWayland on headless sway (wayland_session.py), over a native window that records the clicks
it gets, with Nolta's setting for X windows: clicks beside the notch just left by a jump (the glides and jumps
themselves are wayland_desktops_tests.py's). Exits with 77 (skipped) where sway cannot start.

    xwayland_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR]
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_tests  # noqa: E402
from desktop_tests import AWAY, DEADLINE, MID_X, ON_NOTCH, TARGET_COLOUR, WELCOMED, Desktop, is_near  # noqa: E402
from nolta_session import holds_for, wait_until  # noqa: E402
from wayland_session import WaylandSession  # noqa: E402
from wayland_tests import BESIDE_CLOSED, LOG_LINE, next_press  # noqa: E402

OPENINGS = 20
# The notch closes 0.2 s after the pointer has left it, then its sheet shrinks with a spring; the rest is a
# loaded machine's.
CLOSE_LIMIT = 1.5
# A click where the notch no longer shows must reach the window below within this.
CLICK_AFTER = 0.3
# Ways onto the notch, as a hand comes from below and from either side.
ONTO = [((MID_X, 500), ON_NOTCH), ((MID_X - 600, 300), (MID_X - 60, 6)), ((MID_X + 650, 150), (MID_X + 50, 12))]


def start(s, nolta):
    window = s.open_wayland_window(TARGET_COLOUR)
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start(WELCOMED + "displaySystem=xwayland\n")
    wait_until(lambda: any(line.endswith(" " + LOG_LINE[False]) for line in desktop_tests.log_lines(s)),
               DEADLINE, f"the log line {LOG_LINE[False]!r}")
    assert holds_for(d.is_closed, 0.5), "the notch opened without the pointer on it"
    return d, window


def glide_in(s, d, turn):
    start_at, on_notch = ONTO[turn % len(ONTO)]
    s.pointer("move", *start_at, "glide", *start_at, *on_notch, 200)
    d.wait_open(f"the notch to open on glide {turn + 1}")


def seconds_until(predicate, limit):
    began = time.monotonic()
    while time.monotonic() - began < limit:
        if predicate():
            return time.monotonic() - began
        time.sleep(0.005)
    return None


def case_clicks_after_close(s, nolta):
    """Twenty times the sheet opened and left by a jump; a click beside the closed notch, 0.3 s after the
    native window shows there again, reaches it, though sway ignores X input shapes."""
    d, window = start(s, nolta)
    swallowed, shown_after = [], []
    for turn in range(OPENINGS):
        glide_in(s, d, turn)
        point = BESIDE_CLOSED[turn % len(BESIDE_CLOSED)]
        s.pointer("move", *AWAY)
        left = time.monotonic()
        if seconds_until(d.is_closed, CLOSE_LIMIT) is None:
            s.dbus_signal("close")  # a leave the X server missed (the jump case's fault), not this case's
        wait_until(lambda: is_near(s.pixel(*point), TARGET_COLOUR), DEADLINE,
                   f"the window to show at {point} after close {turn + 1}")
        shown_after.append(time.monotonic() - left)
        time.sleep(CLICK_AFTER)
        s.pointer("move", *point, "down", 1, "up", 1)
        if next_press(window) != f"press {point[0]} {point[1]} 1":
            swallowed.append((turn + 1, point))
        s.pointer("move", *AWAY)
        d.wait_closed(f"the notch closed after click {turn + 1}")
    print(f"the window showed beside the notch {min(shown_after):.3f} to {max(shown_after):.3f} s after the jump")
    assert not swallowed, f"{len(swallowed)} of {OPENINGS} clicks beside the notch just closed were swallowed: {swallowed}"


CASES = {"xwayland_clicks_after_close": (case_clicks_after_close, {})}

if __name__ == "__main__":
    sys.exit(desktop_tests.main(CASES, WaylandSession))
