#!/usr/bin/python3
"""Nolta on a real X11 desktop: each case starts its own virtual session, runs the program and checks what
a person sees on the screen and what other programs see (files, windows, exit status).

    desktop_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR]
"""

import argparse
import os
import signal
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from nolta_session import BACKGROUND, SCREEN_HEIGHT, SCREEN_WIDTH, Session, holds_for, wait_until  # noqa: E402
import music_desktop  # noqa: E402

# The virtual notch without a window manager: 190 wide, 24 high, centred at the top. Opened, the sheet
# is 780 wide (804 with its top flares) and 150 deeper than the notch.
MID_X = SCREEN_WIDTH // 2
NOTCH_HEIGHT = 24
SHEET_BODY = 780
SHEET_TOP = 804
SHEET_DEPTH = 150
AWAY = (MID_X, 800)
ON_NOTCH = (MID_X, 8)
TARGET_COLOUR = (0x88, 0x44, 0x22)
PANEL_COLOUR = (0x20, 0x20, 0x20)
DEADLINE = 20  # seconds for anything to show; generous for a loaded machine

# No test reaches outside the machine: a cover search goes to a closed loopback port unless a test serves one.
NO_SEARCH = "http://127.0.0.1:9"


def welcomed(search=NO_SEARCH):
    """Settings of a Nolta that has welcomed its user before."""
    return f"[General]\nautostartConfigured=true\nwelcomed=true\nartworkSearchURL={search}\n"


WELCOMED = welcomed()


def is_black(rgb):
    return all(channel < 24 for channel in rgb)


def is_near(rgb, expected, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, expected))


class Desktop:
    """What the tests ask of the screen, in the terms of the notch."""

    def __init__(self, session, nolta, notch_height=NOTCH_HEIGHT, mid_x=MID_X):
        self.s = session
        self.nolta = nolta
        self.nh = notch_height
        self.mid_x = mid_x

    def start(self, defaults=WELCOMED, env_changes=None, prefix=()):
        if defaults is not None:
            folder = os.path.join(self.s.config_home, "Nolta")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "Nolta.conf"), "w") as f:
                f.write(defaults)
        self.s.start_nolta(self.nolta, env_changes, prefix)
        wait_until(self.closed_notch_shown, DEADLINE, "the closed notch")

    # A point of the sheet's bottom padding: black only while the sheet is out, whatever the content.
    def sheet_point(self):
        return (self.mid_x, self.nh + SHEET_DEPTH - 8)

    def is_open(self):
        return is_black(self.s.pixel(*self.sheet_point()))

    def is_closed(self):
        return self.closed_notch_shown() and not self.is_open()

    def closed_notch_shown(self):
        return is_black(self.s.pixel(self.mid_x, self.nh // 2))

    def wait_open(self, what="the notch to open"):
        wait_until(self.is_open, DEADLINE, what)

    def wait_closed(self, what="the notch to close"):
        wait_until(self.is_closed, DEADLINE, what)

    def black_extent(self, y, x0=None, x1=None):
        """The first and last black pixel of row `y`, searched from the outside in."""
        x0 = self.mid_x - 500 if x0 is None else x0
        x1 = self.mid_x + 500 if x1 is None else x1
        pixels = [tuple(int(word[i:i + 2], 16) for i in (0, 2, 4)) for word in self.s.probe(f"row {y} {x0} {x1}").split()]
        black = [i for i, rgb in enumerate(pixels) if is_black(rgb)]
        if not black:
            return None
        return x0 + black[0], x0 + black[-1]

    def move(self, point):
        self.s.pointer("move", *point)

    def closed_notch_windows(self):
        """Nolta's shown windows the size of the closed notch: the notch and its drag sensor."""
        return [w for w in self.s.nolta_windows() if w["mapped"] and w["height"] == self.nh and w["width"] == 202]

    def wait_shrunk(self):
        """The ids of the notch's two windows once the notch window has shrunk to the closed notch, which it
        does when the closing sheet has come to rest (X11). The closed notch stays on the screen meanwhile,
        also while the server shows the shrunk window before Nolta has drawn it anew."""
        def shrunk():
            assert self.closed_notch_shown(), "the closed notch vanished while its window shrank"
            windows = self.closed_notch_windows()
            return len(windows) == 2 and {w["id"] for w in windows}
        return wait_until(shrunk, DEADLINE, "the notch window at the closed notch's size", interval=0)

    def mapped_window_ids(self):
        return {w["id"] for w in self.s.nolta_windows() if w["mapped"]}

    def glow_shown(self):
        return self.s.pixel(20, 540)[0] > 200 and self.s.pixel(20, 540)[2] > 150


def read(path):
    with open(path) as f:
        return f.read()


SHOTS = None  # where the cases leave screenshots for a person to look at (--shots)


def keep_screenshot(s, name):
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
        s.screenshot(os.path.join(SHOTS, name + ".png"))


# The music panel in the opened sheet: right of the 122-point mirror, 20 apart, 22 from the sheet's left
# edge, 4 below the header. The places inside it are the panel's layout with the session's font.
MUSIC_X = MID_X - SHEET_BODY // 2 + 22 + 122 + 20
COVER_CENTRE = (48, 15 + 48)
SCRUB_BAR = (112, 45 + 7, 248)  # left, vertical middle, width
PLAY_PAUSE = (112 + (248 - 158) // 2 + 38 + 18 + 23, 80 + 23)
PREVIOUS = (PLAY_PAUSE[0] - 23 - 18 - 19, PLAY_PAUSE[1])
NEXT = (PLAY_PAUSE[0] + 23 + 18 + 19, PLAY_PAUSE[1])
PLACEHOLDER_GREY = (18, 18, 18)  # white 0.07 on black
# The fallback request's bundle id: the player's desktop entry.
FALLBACK_BUNDLE_ID = "mpv"
# The badge: 28 square, overhanging the cover's bottom-right corner by 8.
BADGE = (96 - 28 + 8, 15 + 96 - 28 + 8, 28)


class MusicPanel:
    def __init__(self, desktop):
        self.d = desktop
        self.s = desktop.s
        # Inside the sheet, off every control, so the notch stays open and nothing shows hover.
        self.rest = (MID_X - 330, desktop.nh + 140)

    def point(self, x, y):
        return (MUSIC_X + x, self.d.nh + 4 + y)

    def colour(self, x, y):
        return self.s.pixel(*self.point(x, y))

    def click(self, x, y):
        self.s.pointer("move", *self.point(x, y), "down", 1, "up", 1, "move", *self.rest)

    def open(self):
        self.d.move(ON_NOTCH)
        self.d.wait_open()
        self.d.move(self.rest)

    def cover_shows(self, rgb):
        return is_near(self.colour(*COVER_CENTRE), rgb, 16)


def log_lines(s):
    try:
        return read(os.path.join(s.state_home, "Nolta", "Nolta.log")).splitlines()
    except FileNotFoundError:
        return []


# -- cases ------------------------------------------------------------------------------------------------

def case_first_start(s, nolta):
    """The welcome opens the notch soon after the first start and closes it with the pointer away; the
    login item and the defaults are written; a plain X server is not taken for XWayland."""
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start(defaults=None)
    wait_until(d.is_open, DEADLINE, "the welcome to open the notch")
    opened = time.monotonic()
    assert holds_for(d.is_open, 0.8), "the welcome closed the notch at once"
    wait_until(d.is_closed, DEADLINE, "the welcome to close the notch")
    assert time.monotonic() - opened >= 1.0, "the welcome closed the notch without waiting"

    entry = read(os.path.join(s.config_home, "autostart", "nolta.desktop"))
    assert f'Exec="{os.path.realpath(nolta)}"\n' in entry, entry
    assert "[Desktop Entry]" in entry and "Hidden=true" not in entry
    conf = read(os.path.join(s.config_home, "Nolta", "Nolta.conf"))
    assert "[General]" in conf and "welcomed=true" in conf and "autostartConfigured=true" in conf, conf
    assert not any("XWayland" in line for line in log_lines(s)), "a plain X server taken for XWayland"


def case_second_start(s, nolta):
    """A second start shows no welcome, and a login item the user removed stays removed."""
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start(defaults=None)
    conf = os.path.join(s.config_home, "Nolta", "Nolta.conf")
    wait_until(lambda: "autostartConfigured=true" in read(conf), DEADLINE, "the first start's defaults")
    assert s.stop_nolta() == 0
    entry = os.path.join(s.config_home, "autostart", "nolta.desktop")
    os.remove(entry)

    d.start(defaults=None)
    assert holds_for(d.is_closed, 3.0), "the second start opened the notch"
    assert not os.path.exists(entry), "the login item came back"


def case_hover(s, nolta):
    """The pointer on the notch opens the 804-point sheet at once; leaving closes it; a press held from
    inside keeps it open until released."""
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start()
    d.move((MID_X, 300))
    assert holds_for(d.is_closed, 0.5), "the notch opened without the pointer on it"

    d.move(ON_NOTCH)
    d.wait_open()
    wait_until(lambda: d.black_extent(d.nh + 100) == (MID_X - SHEET_BODY // 2, MID_X + SHEET_BODY // 2 - 1),
               DEADLINE, "the sheet to settle at 780 points")
    # The flares meet the top edge tangentially: the first pixel row is black a few pixels short of 804.
    left, right = d.black_extent(0)
    assert SHEET_TOP - 14 <= right - left + 1 <= SHEET_TOP, f"top edge {left}..{right}"

    d.move(AWAY)
    d.wait_closed()

    d.move(ON_NOTCH)
    d.wait_open()
    inside = (MID_X - 380, d.nh + 140)  # the sheet's bottom-left padding
    s.pointer("move", *inside, "down", 1, "glide", *inside, *AWAY, 150)  # a quick drag out of the sheet
    assert holds_for(d.is_open, 1.5), "the notch closed under a held press"
    s.pointer("up", 1)
    d.wait_closed("the notch to close after the release")


def case_notifications(s, nolta):
    """The three D-Bus signals: open pins the notch with the pointer away, close closes it, ringlight shows
    the glow and removes its window after the second toggle."""
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start()
    s.dbus_signal("open")
    d.wait_open()
    assert holds_for(d.is_open, 1.5), "the pinned notch closed with the pointer away"
    s.dbus_signal("close")
    d.wait_closed()
    notch = d.wait_shrunk()
    assert d.mapped_window_ids() == notch, s.nolta_windows()
    s.dbus_signal("ringlight")
    wait_until(d.glow_shown, DEADLINE, "the glow along the screen edges")
    bands = [w for w in s.nolta_windows() if w["mapped"] and w["id"] not in notch]
    assert bands, s.nolta_windows()
    # The glow's windows lie along the edges, none over the screen's middle, all below the notch.
    for band in bands:
        assert band["x"] == 0 or band["y"] == 0 or band["x"] + band["width"] == SCREEN_WIDTH \
            or band["y"] + band["height"] == SCREEN_HEIGHT, band
        assert not (band["x"] <= MID_X < band["x"] + band["width"] and band["y"] <= 540 < band["y"] + band["height"]), band
    order = [w["id"] for w in s.windows()]
    assert max(order.index(b["id"]) for b in bands) < min(order.index(n) for n in notch), order
    assert is_near(s.pixel(MID_X, 540), BACKGROUND), "the ring light covers the middle of the screen"
    assert d.closed_notch_shown(), "the edge light covers the notch"
    s.dbus_signal("ringlight")
    wait_until(lambda: d.mapped_window_ids() == notch, DEADLINE, "the edge-light windows to go")
    assert is_near(s.pixel(20, 540), BACKGROUND)


def case_click_through(s, nolta):
    """A window mapped later, above Nolta's, is put below the notch; clicks on the closed notch's window
    reach it; the opened notch keeps its clicks."""
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start()
    target = s.open_window("target", 0, 0, SCREEN_WIDTH, 700, "%02x%02x%02x" % TARGET_COLOUR)
    wait_until(lambda: is_near(s.pixel(MID_X, 300), TARGET_COLOUR), DEADLINE, "the target window")
    wait_until(d.closed_notch_shown, DEADLINE, "the notch back above the new window")

    point = (MID_X, 100)  # inside the notch window, below the closed shape
    s.pointer("move", *point, "down", 1, "up", 1)
    assert s.read_line(target, DEADLINE) == f"press {point[0]} {point[1]} 1", "the click did not pass through"

    d.move(ON_NOTCH)
    wait_until(lambda: is_black(s.pixel(*point)), DEADLINE, "the opened notch")
    s.pointer("move", *point, "down", 1, "up", 1, "move", MID_X - 400, 650, "down", 1, "up", 1)
    # The first press the target sees is the one outside the sheet.
    assert s.read_line(target, DEADLINE) == f"press {MID_X - 400} 650 1", "the opened notch let a click through"


def case_file_drag(s, nolta):
    """A file drag opens the closed notch: when it enters the drag sensor over the notch, and when the
    pointer drags a fresh drag of files onto the notch. Drags without files open nothing."""
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start()
    # The closed notch and the drag sensor share a size; the sensor is the one that takes files.
    windows = d.closed_notch_windows()
    assert len(windows) == 2, s.nolta_windows()

    # Where a drag over the notch would hold the pointer once it opened, yet off the closed notch.
    d.move((MID_X, 100))
    for window in windows:
        assert s.run_probe("drag-to", window["id"], MID_X, 10, "text/plain", "UTF8_STRING") == "refused"
    assert holds_for(d.is_closed, 0.5), "a text drag opened the notch"
    answers = []
    for window in windows:
        answers.append(s.run_probe("drag-to", window["id"], MID_X, 10, "text/uri-list", "text/plain"))
        if answers[-1] == "accepted":
            break
        assert d.is_closed(), "a refused file drag opened the notch"
    assert answers.count("accepted") == 1, answers
    d.wait_open("the sensor's drag-enter to open the notch")
    d.move(AWAY)
    d.wait_closed()
    d.wait_shrunk()  # what follows looks at the closed notch alone

    # A source with more than three types lists them in XdndTypeList, where Nolta can read them.
    start = (MID_X, 500)
    for types, opens in ((["text/plain", "UTF8_STRING", "TEXT", "STRING"], False),
                         (["text/uri-list", "text/plain", "UTF8_STRING", "STRING"], True)):
        s.pointer("move", *start, "down", 1)
        source = s.open_window("drag-source", *types)
        s.pointer("glide", *start, *ON_NOTCH, 200)
        if opens:
            d.wait_open("a file drag onto the notch to open it")
        else:
            assert holds_for(d.is_closed, 1.0), f"a drag of {types} opened the notch"
        s.pointer("up", 1)
        s.end(source)
        s.pointer("glide", *ON_NOTCH, *AWAY, 100)
        d.wait_closed()


def case_settings_menu(s, nolta):
    """The gear opens the native menu above the notch; while it is open the notch stays open with the
    pointer away, and once it is dismissed the notch closes."""
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start()
    d.move(ON_NOTCH)
    d.wait_open()
    panels = {w["id"] for w in s.nolta_windows()}
    gear = (MID_X + SHEET_BODY // 2 - 18 - 13, d.nh // 2)  # the right end of the header
    s.pointer("move", *gear, "down", 1, "up", 1)

    def menu():
        shown = [w for w in s.nolta_windows() if w["mapped"] and w["id"] not in panels]
        return shown[0] if shown else None

    wait_until(menu, DEADLINE, "the settings menu")
    order = [w["id"] for w in s.windows()]
    notch_window = [w["id"] for w in s.nolta_windows() if w["width"] == 884][0]
    assert order.index(menu()["id"]) > order.index(notch_window), "the menu opened below the notch"

    s.pointer("glide", *gear, *AWAY, 200)
    assert holds_for(d.is_open, 1.0), "the notch closed while its menu was open"
    s.pointer("down", 1, "up", 1)  # a click outside dismisses the menu
    wait_until(lambda: menu() is None, DEADLINE, "the menu to close")
    d.wait_closed("the notch to close once the menu is gone")


def case_top_panel(s, nolta):
    """Under a window manager, a top panel with a strut makes the virtual notch as tall as the panel."""
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start()
    assert is_black(s.pixel(MID_X, 20)) and not is_black(s.pixel(MID_X, 30)), "a 24-point notch expected"

    s.open_window("panel", 40, "%02x%02x%02x" % PANEL_COLOUR)
    wait_until(lambda: is_near(s.pixel(MID_X + 400, 20), PANEL_COLOUR), DEADLINE, "the panel")
    wait_until(lambda: is_black(s.pixel(MID_X, 37)), DEADLINE, "the notch to grow to the panel's height")
    assert not is_black(s.pixel(MID_X, 44)), "the notch grew beyond the panel"
    d.nh = 40
    d.move(ON_NOTCH)
    d.wait_open()
    d.move(AWAY)
    d.wait_closed()


def case_unreadable_defaults(s, nolta):
    """A defaults file that is not INI: the registered defaults apply, Nolta writes its settings afresh and
    keeps the unreadable file beside them."""
    d = Desktop(s, nolta)
    garbage = bytes(range(256)) * 4
    folder = os.path.join(s.config_home, "Nolta")
    os.makedirs(folder)
    with open(os.path.join(folder, "Nolta.conf"), "wb") as f:
        f.write(garbage)
    d.move(AWAY)
    d.start(defaults=None)
    d.wait_open("the welcome, since nothing readable says otherwise")
    d.wait_closed()
    conf = read(os.path.join(folder, "Nolta.conf"))
    assert "welcomed=true" in conf and "autostartConfigured=true" in conf, conf
    with open(os.path.join(folder, "Nolta.conf.unreadable"), "rb") as f:
        assert f.read() == garbage
    assert s.stop_nolta() == 0


def case_unwritable_config(s, nolta):
    """The config folder cannot be created: Nolta runs on the registered defaults and loses nothing it
    had."""
    d = Desktop(s, nolta)
    blocker = os.path.join(s.dir, "not-a-folder")
    with open(blocker, "w") as f:
        f.write("a file where the config folder should be\n")
    d.move(AWAY)
    d.start(defaults=None, env_changes={"XDG_CONFIG_HOME": os.path.join(blocker, "config")})
    d.wait_open("the welcome")
    d.wait_closed()
    d.move(ON_NOTCH)
    d.wait_open()
    d.move(AWAY)
    d.wait_closed()
    assert read(blocker) == "a file where the config folder should be\n"
    assert s.stop_nolta() == 0


def case_no_bus(s, nolta):
    """Without a D-Bus session Nolta runs without the notifications and says nothing about it."""
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start(env_changes={"DBUS_SESSION_BUS_ADDRESS": None})
    d.move(ON_NOTCH)
    d.wait_open()
    d.move(AWAY)
    d.wait_closed()
    assert s.stop_nolta() == 0
    said = s.nolta_said().lower()
    assert "bus" not in said, said


def case_smaller_screen(s, nolta):
    """The screen shrinks to 1280 × 720 while the notch is open: the notch closes and the windows follow to the
    new centre, where it opens again."""
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start()
    s.dbus_signal("open")
    d.wait_open()
    s.xrandr("--newmode", "1280x720", "74.25", "1280", "1390", "1430", "1650", "720", "725", "730", "750")
    s.xrandr("--addmode", "screen", "1280x720")
    s.xrandr("--output", "screen", "--mode", "1280x720")
    small = Desktop(s, nolta, mid_x=640)
    wait_until(small.is_closed, DEADLINE, "the notch closed at the new centre")
    s.dbus_signal("open")
    wait_until(small.is_open, DEADLINE, "the open sheet at the new centre")
    wait_until(lambda: small.black_extent(small.nh + 100, 100, 1180) == (640 - SHEET_BODY // 2, 640 + SHEET_BODY // 2 - 1),
               DEADLINE, "the sheet centred on the smaller screen")
    s.dbus_signal("close")
    wait_until(small.is_closed, DEADLINE, "the notch to close on the smaller screen")
    s.xrandr("--output", "screen", "--mode", "1920x1080")
    wait_until(d.closed_notch_shown, DEADLINE, "the notch back at the centre of the large screen")
    assert s.nolta_running()


def case_no_compositor(s, nolta):
    """Without a compositor the windows are shaped to what they draw: no black rectangle, closed or open,
    and the ring light leaves the middle of the screen alone."""
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start()
    window_corner = (MID_X - 442 + 4, 4)
    for point in (window_corner, (MID_X, 100), (MID_X - 120, 10)):
        assert is_near(s.pixel(*point), BACKGROUND), f"black where nothing is drawn: {point}"
    d.move(ON_NOTCH)
    d.wait_open()
    wait_until(lambda: d.black_extent(d.nh + 100) == (MID_X - SHEET_BODY // 2, MID_X + SHEET_BODY // 2 - 1),
               DEADLINE, "the sheet to settle")
    for point in (window_corner, (MID_X, d.nh + SHEET_DEPTH + 20), (MID_X - 420, 100)):
        assert is_near(s.pixel(*point), BACKGROUND), f"black beside the opened sheet: {point}"
    d.move(AWAY)
    d.wait_closed()
    s.dbus_signal("ringlight")
    wait_until(d.glow_shown, DEADLINE, "the glow")
    assert is_near(s.pixel(MID_X, 540), BACKGROUND), "the ring light blackens the screen"


def case_compositor_stops(s, nolta):
    """When the compositor goes away while Nolta runs, its windows shape themselves at once."""
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start()
    s.stop_compositor()
    wait_until(lambda: is_near(s.pixel(MID_X, 100), BACKGROUND), DEADLINE, "no black below the closed notch")
    assert d.closed_notch_shown()
    d.move(ON_NOTCH)
    d.wait_open()
    wait_until(lambda: is_near(s.pixel(MID_X - 420, 100), BACKGROUND), DEADLINE, "no black beside the sheet")


def case_termination_signals(s, nolta):
    """SIGTERM, SIGINT and SIGHUP end Nolta through its normal stop: exit status 0, windows gone."""
    d = Desktop(s, nolta)
    d.move(AWAY)
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        d.start()
        pid = s.nolta.pid
        status = s.stop_nolta(sig)
        assert status == 0, f"{sig.name}: exit status {status}"
        assert not [w for w in s.windows() if w["pid"] == pid], f"{sig.name}: windows left behind"


def case_music_panel(s, nolta):
    """A 200 s track playing in mpv: the opened notch shows its cover where the layout puts it; a click at
    25 % of the scrub bar seeks to about 50 s; play/pause pauses and the cover shrinks to 0.9; next and
    previous change the track; after the player quits the placeholder shows."""
    orange = (0xE0, 0x70, 0x20)
    folder = os.path.join(s.dir, "music")
    tracks = [music_desktop.make_track(folder, "one.ogg", "Orange", "Nolta", "Tests", cover="0xe07020"),
              music_desktop.make_track(folder, "two.ogg", "Second", "Nolta", "Tests", tone=660)]
    d = Desktop(s, nolta)
    d.move(AWAY)
    # A closed loopback port: the search is not under test and must reach nothing.
    d.start()
    player = music_desktop.Player(s, tracks)
    wait_until(lambda: player.status() == "Playing" and player.position() > 0.5, DEADLINE, "mpv playing")

    panel = MusicPanel(d)
    panel.open()
    wait_until(lambda: panel.cover_shows(orange), DEADLINE, "the cover in the music panel")
    # At full size the cover reaches 2 points from its left edge.
    assert is_near(panel.colour(2, COVER_CENTRE[1]), orange, 16), panel.colour(2, COVER_CENTRE[1])
    # mpv's icon from the icon theme as the badge: neither the cover's orange nor the sheet's black.
    def badge_drawn():
        x, y, size = BADGE
        samples = [panel.colour(x + dx, y + dy) for dx in range(4, size - 3, 4) for dy in range(4, size - 3, 4)]
        return sum(not is_black(c) and not is_near(c, orange, 40) for c in samples) >= len(samples) // 3
    wait_until(badge_drawn, DEADLINE, "mpv's badge")
    keep_screenshot(s, "music-layout")

    left, middle, width = SCRUB_BAR
    panel.click(left + width // 4, middle)
    wait_until(lambda: 49 <= player.position() <= 56, DEADLINE, "the player at about 50 s")

    assert max(panel.colour(*PLAY_PAUSE)) < 60, panel.colour(*PLAY_PAUSE)
    panel.click(*PLAY_PAUSE)
    wait_until(lambda: player.status() == "Paused", DEADLINE, "the player to pause")
    # At 0.9 the cover's edge moves 4.8 points in.
    wait_until(lambda: not is_near(panel.colour(2, COVER_CENTRE[1]), orange, 40), DEADLINE, "the cover to shrink")
    assert is_near(panel.colour(7, COVER_CENTRE[1]), orange, 16), panel.colour(7, COVER_CENTRE[1])
    # The pause symbol's middle is the gap between its bars; the play symbol's is white.
    wait_until(lambda: min(panel.colour(*PLAY_PAUSE)) > 200, DEADLINE, "the play symbol")
    # Grown to its full 26 points, its left part reaches 6 points from the middle.
    wait_until(lambda: min(panel.colour(PLAY_PAUSE[0] - 6, PLAY_PAUSE[1])) > 200, DEADLINE, "the whole play symbol")
    keep_screenshot(s, "paused-layout")
    panel.click(*PLAY_PAUSE)
    wait_until(lambda: player.status() == "Playing", DEADLINE, "the player to play again")

    panel.click(*NEXT)
    wait_until(lambda: player.title() == "Second", DEADLINE, "the next track")
    panel.click(*PREVIOUS)
    wait_until(lambda: player.title() == "Orange", DEADLINE, "the previous track")

    # A move that follows another within the same display refresh still reaches the buttons: the last
    # of them lights next's circle (white 0.10 on black) below its symbol, and moving off it darkens it.
    on_circle = (NEXT[0], NEXT[1] + 15)
    beside = (NEXT[0] + 30, NEXT[1] + 15)
    s.pointer("move", *panel.point(*beside), "sleep", 4, "move", *panel.point(*on_circle))
    wait_until(lambda: 20 <= min(panel.colour(*on_circle)) and max(panel.colour(*on_circle)) <= 32, DEADLINE,
               "next's hover circle")
    s.pointer("move", *panel.point(*beside), "sleep", 4, "move", *panel.rest)
    wait_until(lambda: is_black(panel.colour(*on_circle)), DEADLINE, "next's circle to darken")

    player.quit()
    # Beside the note symbol in the middle of the placeholder square.
    wait_until(lambda: is_near(panel.colour(10, COVER_CENTRE[1]), PLACEHOLDER_GREY, 6), DEADLINE, "the empty state")
    assert d.is_open()
    keep_screenshot(s, "empty-state")


def case_music_fallback_artwork(s, nolta):
    """Tracks without any cover get theirs from the search named in artworkSearchURL (a loopback server
    here), with the log line; a track heard again is served from the cache, asking nobody."""
    green, violet = (0x30, 0xC0, 0x50), (0x80, 0x40, 0xC0)
    folder = os.path.join(s.dir, "music")
    tracks = [music_desktop.make_track(folder, "green.ogg", "Green", "Nolta", "Tests"),
              music_desktop.make_track(folder, "violet.ogg", "Violet", "Nolta", "Tests", tone=660)]
    covers = {"Nolta Green": music_desktop.png(os.path.join(s.dir, "green.png"), "0x30c050", 600),
              "Nolta Violet": music_desktop.png(os.path.join(s.dir, "violet.png"), "0x8040c0", 600)}
    search = music_desktop.CoverSearch(covers)
    try:
        d = Desktop(s, nolta)
        d.move(AWAY)
        d.start(defaults=welcomed(search.address))
        player = music_desktop.Player(s, tracks)
        wait_until(lambda: player.status() == "Playing", DEADLINE, "mpv playing")
        panel = MusicPanel(d)
        panel.open()

        def found(title, cover):
            line = f"Cover für „{title}“ ({FALLBACK_BUNDLE_ID}): aus iTunes-Suche, {len(cover)} Bytes"
            return any(l.endswith(" " + line) for l in log_lines(s))

        wait_until(lambda: panel.cover_shows(green), DEADLINE, "the searched cover of the first track")
        wait_until(lambda: found("Green", covers["Nolta Green"]), DEADLINE, "the log line of the first cover")
        assert search.searches() == ["/search?term=Nolta%20Green&entity=song&limit=1"], search.requests

        panel.click(*NEXT)
        wait_until(lambda: panel.cover_shows(violet), DEADLINE, "the searched cover of the second track")
        wait_until(lambda: found("Violet", covers["Nolta Violet"]), DEADLINE, "the log line of the second cover")

        asked = len(search.requests)
        panel.click(*PREVIOUS)
        wait_until(lambda: panel.cover_shows(green), DEADLINE, "the first track's cover again")
        assert holds_for(lambda: len(search.requests) == asked, 1.5), search.requests
        assert sum("Cover für „Green“" in l for l in log_lines(s)) == 1, log_lines(s)
    finally:
        search.close()


CASES = {
    "first_start": (case_first_start, {}),
    "second_start": (case_second_start, {}),
    "hover": (case_hover, {}),
    "notifications": (case_notifications, {}),
    "click_through": (case_click_through, {}),
    "file_drag": (case_file_drag, {}),
    "settings_menu": (case_settings_menu, {}),
    "top_panel": (case_top_panel, {"window_manager": True}),
    "unreadable_defaults": (case_unreadable_defaults, {}),
    "unwritable_config": (case_unwritable_config, {}),
    "no_bus": (case_no_bus, {"bus": False}),
    "smaller_screen": (case_smaller_screen, {}),
    "no_compositor": (case_no_compositor, {"compositor": False}),
    "compositor_stops": (case_compositor_stops, {}),
    "termination_signals": (case_termination_signals, {}),
    "music_panel": (case_music_panel, {}),
    "music_fallback_artwork": (case_music_fallback_artwork, {}),
}


SKIPPED = 77  # the exit status ctest reads as a skipped test


class Unavailable(Exception):
    """What a case needs is not on this machine (a kernel facility, a privilege): the case is skipped."""


def main(cases=None, session_class=Session):
    """Runs one case in its own session. It fails on an error of its own, on a crash of any Nolta it started
    (at once: see Session.watching) and when a Nolta still running at its end does not end with status 0
    on SIGTERM."""
    cases = cases or CASES
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(cases))
    parser.add_argument("--nolta", required=True)
    parser.add_argument("--tools", required=True)
    parser.add_argument("--artifacts", help="where to leave the session's files and a screenshot on failure")
    parser.add_argument("--shots", help="where to leave the screenshots of the music panel")
    args = parser.parse_args()
    global SHOTS
    SHOTS = args.shots

    run, options = cases[args.case]
    options = dict(options)
    session_class = options.pop("session", session_class)  # a case may name a desktop of its own
    session = session_class(args.tools, **options)
    failed = False
    try:
        session.start()
        with session.watching():
            run(session, os.path.abspath(args.nolta))
    except (Unavailable, getattr(session_class, "CannotStart", Unavailable)) as reason:
        print(f"{args.case}: skipped: {reason}")
        session.close()
        return SKIPPED
    except BaseException:
        traceback.print_exc(file=sys.stdout)  # in order with the reports below
        failed = True
        if args.artifacts:
            os.makedirs(args.artifacts, exist_ok=True)
            try:  # before Nolta ends, while its windows show
                print("screenshot:", session.screenshot(os.path.join(args.artifacts, args.case + ".png")))
            except Exception:
                pass
    reports = session.end_noltas()
    if failed and not reports:
        reports = [run.report(f"{run.name()} ended {run.how_it_ended()}") for run in session.runs]
    for report in reports:
        print(report)
    if failed or reports:
        if args.artifacts:
            session.keep_dir = os.path.join(args.artifacts, args.case)
            print("session files:", session.keep_dir)
        session.close()
        return 1
    session.close()
    print(f"{args.case}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
