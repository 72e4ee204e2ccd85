#!/usr/bin/python3
"""Nolta on a Wayland desktop as a person uses it all day: the same action again and again, over a native
window that records the clicks it gets. On headless mutter (mutter_session.py), which offers no layer shell,
so that Nolta shows its notch through XWayland with the settings as a user has them, and on KWin and sway
(wayland_session.py) with layer-shell surfaces of Nolta's own and through XWayland. Exits with 77 (skipped)
where the compositor cannot start.

    wayland_desktops_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR]
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_tests  # noqa: E402
from desktop_tests import AWAY, DEADLINE, MID_X, ON_NOTCH, TARGET_COLOUR, WELCOMED, Desktop, is_near  # noqa: E402
from mutter_session import MutterSession  # noqa: E402
from nolta_session import SCREEN_HEIGHT, SCREEN_WIDTH, holds_for, wait_until  # noqa: E402
from wayland_session import CannotStart, KWinSession, WaylandSession  # noqa: E402
from wayland_tests import BESIDE_CLOSED, LOG_LINE  # noqa: E402

SESSIONS = {"mutter": MutterSession, "kwin": KWinSession, "sway": WaylandSession}
# Where a compositor offers the layer shell Nolta takes it, unless its setting sends it through XWayland; each
# mode is a case of its own, named by the mode where the compositor has both.
# None: no setting at all, where the compositor offers only XWayland.
MODES = {"mutter": (None,), "kwin": (True, False), "sway": (True, False)}
# The notch closes this long after the pointer has left it, then its sheet closes with an animation; the
# margin is the animation's and a loaded machine's.
CLOSE_DELAY = 0.2
CLOSE_MARGIN = 1.3
OPENINGS = 20
# A click that reaches the window is reported at once; one that a window of Nolta's took never is.
PRESS_ARRIVES = 5
TOGGLES = 10
# Along the four edges, each well inside the glow's band and off the notch; the middle, which it leaves alone.
EDGES = [(20, SCREEN_HEIGHT // 2), (SCREEN_WIDTH - 21, SCREEN_HEIGHT // 2), (MID_X, SCREEN_HEIGHT - 21),
         (300, 20), (SCREEN_WIDTH - 301, 20)]
MIDDLE = (MID_X, SCREEN_HEIGHT // 2)
# Ways onto the notch, as a hand comes from below and from either side; ways off it to far points.
ONTO = [((MID_X, 500), ON_NOTCH), ((MID_X - 600, 300), (MID_X - 60, 6)), ((MID_X + 650, 150), (MID_X + 50, 12))]
OFF_TO = [AWAY, (200, 900), (SCREEN_WIDTH - 200, 600), (MID_X - 420, 300)]
# A hand's glide takes this long; its flick a few large steps of a mouse, in this long.
GLIDE_MS = 200
FLICK_MS = 30


class Desktops:
    """The session class for desktop_tests.main: the case's options name the desktop."""
    CannotStart = CannotStart

    def __new__(cls, tools, desktop, **options):
        return SESSIONS[desktop](tools, **options)


def start(s, nolta, native):
    """Nolta over the native window, with a user's settings: with surfaces of its own (`native`) or through
    XWayland, which it takes by itself on a compositor without layer shell."""
    window = s.open_wayland_window(TARGET_COLOUR)
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start(WELCOMED + ("displaySystem=xwayland\n" if native is False else ""))
    wanted = LOG_LINE[bool(native)]
    wait_until(lambda: any(line.endswith(" " + wanted) for line in desktop_tests.log_lines(s)),
               DEADLINE, f"the log line {wanted!r}")
    assert holds_for(d.is_closed, 0.5), "the notch opened without the pointer on it"
    return d, window


def glide_in(s, d, turn, command="stroke"):
    """Glides onto the notch, the turn's way, until it opens: as a mouse does, or with the absolute positions
    of a tablet (`glide`); where the pointer rests, and whether the sheet stays open under it."""
    (start_at, on_notch) = ONTO[turn % len(ONTO)]
    s.pointer("move", *start_at, command, *start_at, *on_notch, GLIDE_MS)
    d.wait_open(f"the notch to open on glide {turn + 1}")
    return on_notch, holds_for(d.is_open, 0.5)


def seconds_to_close(d, limit):
    """How long the notch took to look closed, or None when it did not within `limit` seconds."""
    left = time.monotonic()
    while time.monotonic() - left < limit:
        if d.is_closed():
            return time.monotonic() - left
        time.sleep(0.01)
    return None


# Ways onto the sheet and off it to a far point: a mouse's glides, a mouse's glide in and its fast flick out,
# and a tablet's absolute positions, its glide in and its jump out (a warp).
WAYS = {"glide": ("stroke", GLIDE_MS), "flick": ("stroke", FLICK_MS), "warp": ("glide", None)}


def openings(s, nolta, native, how):
    """Twenty openings by gliding onto the notch, each left the way `how` names; each time the notch closes
    within its close delay and the close animation."""
    d, _ = start(s, nolta, native)
    limit = CLOSE_DELAY + CLOSE_MARGIN
    times, stayed, shut = [], [], []
    command, ms = WAYS[how]
    for turn in range(OPENINGS):
        on_notch, stays = glide_in(s, d, turn, command)
        if not stays:
            shut.append(turn + 1)
        away = OFF_TO[turn % len(OFF_TO)]
        if ms:
            s.pointer(command, *on_notch, *away, ms)
        else:
            s.pointer("move", *away)
        took = seconds_to_close(d, limit)
        if took is None:
            stayed.append(turn + 1)
            # Back onto the sheet and off it again, so that the next turn starts from a closed notch: over
            # the native window the X server sees no motion that could close it.
            s.pointer("stroke", *away, *on_notch, 300, "stroke", *on_notch, *AWAY, 300)
            d.wait_closed(f"the notch to close once the pointer came back and left again after {how} {turn + 1}")
        else:
            times.append(took)
    if times:
        print(f"{how} off the sheet: closed after {min(times):.3f} to {max(times):.3f} s "
              f"(mean {sum(times) / len(times):.3f} s) in {len(times)} of {OPENINGS}")
    print(f"stayed open under the pointer after {OPENINGS - len(shut)} of {OPENINGS} glides onto the notch")
    assert not shut, f"the sheet shut under the pointer after {len(shut)} of {OPENINGS} glides onto it (turns {shut})"
    assert not stayed, (f"the sheet stayed open longer than {limit:.1f} s after {len(stayed)} of {OPENINGS} "
                        f"{how}s off it (turns {stayed})")


def case_glide_out(s, nolta, native):
    openings(s, nolta, native, "glide")


def case_jump_out(s, nolta, native):
    openings(s, nolta, native, "flick")


def case_warp_out(s, nolta, native):
    openings(s, nolta, native, "warp")


def press_within(window, seconds):
    """The next click the native window reports within `seconds`, or None."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        line = MutterSession.read_line(window, max(deadline - time.monotonic(), 0))
        if line is None:
            return None
        if line.startswith("press "):
            return line
    return None


def case_clicks_after_close(s, nolta, native):
    """Twenty times: the notch opened and left, and 0.3 s after the window shows again beside the closed
    notch, a click there reaches the window. It is left straight downwards, the way the other cases find
    closes it."""
    d, window = start(s, nolta, native)
    swallowed = []
    for turn in range(OPENINGS):
        on_notch, stays = glide_in(s, d, turn)
        assert stays, f"the notch opened on glide {turn + 1} and shut under the pointer"
        point = BESIDE_CLOSED[turn % len(BESIDE_CLOSED)]
        s.pointer("stroke", *on_notch, on_notch[0], AWAY[1], GLIDE_MS)
        d.wait_closed(f"the notch to close after glide {turn + 1}")
        wait_until(lambda: is_near(s.pixel(*point), TARGET_COLOUR), DEADLINE,
                   f"the window to show at {point} after close {turn + 1}")
        time.sleep(0.3)
        s.pointer("move", *point, "down", 1, "up", 1)
        if press_within(window, PRESS_ARRIVES) != f"press {point[0]} {point[1]} 1":
            swallowed.append((turn + 1, point))
    assert not swallowed, f"{len(swallowed)} of {OPENINGS} clicks beside the notch just closed were swallowed: {swallowed}"


def case_ring_light(s, nolta, native):
    """The ring light switched on and off ten times: each time on, the glow lies along all four edges and
    leaves the middle and the closed notch alone; each time off, the window shows at the edges again."""
    d, _ = start(s, nolta, native)

    def glowing(point):
        red, _, blue = s.pixel(*point)
        return red > 200 and blue > 150

    def edges_all(predicate, what):
        try:
            wait_until(lambda: all(predicate(p) for p in EDGES), DEADLINE, what)
        except AssertionError as error:
            raise AssertionError(f"{error}; the edges show {[s.pixel(*p) for p in EDGES]}") from None

    for turn in range(TOGGLES):
        s.dbus_signal("ringlight")
        edges_all(glowing, f"the glow along every edge on toggle {turn + 1}")
        assert is_near(s.pixel(*MIDDLE), TARGET_COLOUR), f"the ring light covers the middle on toggle {turn + 1}"
        assert d.closed_notch_shown(), f"the glow covers the closed notch on toggle {turn + 1}"
        s.dbus_signal("ringlight")
        edges_all(lambda p: is_near(s.pixel(*p), TARGET_COLOUR), f"the glow gone from every edge on toggle {turn + 1}")
        assert d.closed_notch_shown(), f"the closed notch went with the glow on toggle {turn + 1}"


def through(case, native):
    return lambda s, nolta: case(s, nolta, native)


CASES = {}
for desktop, modes in MODES.items():
    for native in modes:
        mode = ("wayland_" if native else "xwayland_") if len(modes) > 1 else ""
        for name, case in (("ring_light", case_ring_light), ("glide_out", case_glide_out),
                           ("jump_out", case_jump_out), ("warp_out", case_warp_out),
                           ("clicks_after_close", case_clicks_after_close)):
            CASES[f"{desktop}_{mode}{name}"] = (through(case, native), {"desktop": desktop})

if __name__ == "__main__":
    sys.exit(desktop_tests.main(CASES, Desktops))
