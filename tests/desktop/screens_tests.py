#!/usr/bin/python3
"""Nolta on several screens: the `screen` setting puts the notch on the output it names, and the notch, its
sensor, its hover zone and the edge light follow every output that comes, goes, moves or changes its mode or
scale. On X11 the screens are RandR 1.5 monitors on one Xvfb screen; on sway they are headless outputs made
and changed at run time, with XWayland windows and with Nolta's own layer-shell surfaces.

    screens_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR] [--shots DIR]
"""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from nolta_session import BACKGROUND, Session, holds_for, wait_until  # noqa: E402
import desktop_tests  # noqa: E402
from wayland_session import CannotStart, WaylandSession  # noqa: E402
from desktop_tests import DEADLINE, NOTCH_HEIGHT, SHEET_DEPTH, WELCOMED, is_black, is_near, log_lines  # noqa: E402

# Two monitors side by side on one X screen: a main one on the left, a second one on the right.
LEFT = ("LEFT-1", 0, 0, 1920, 1080)
RIGHT = ("RIGHT-1", 1920, 0, 1920, 1080)
LOG_PREFIX = "Bildschirm der Notch: "
CYCLES = 50


def settings(screen):
    return WELCOMED + f"screen={screen}\n"


def write_settings(s, text):
    folder = os.path.join(s.config_home, "Nolta")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Nolta.conf"), "w") as f:
        f.write(text)


def screen_lines(s):
    return [line.split(" ", 1)[1] for line in log_lines(s) if line.split(" ", 1)[-1].startswith(LOG_PREFIX)]


def label(screen):
    name, _, _, width, height = screen
    return f"{LOG_PREFIX}{name} ({width} × {height})"


class Screens:
    """The notch as a person sees it on one of several screens (x, y, width and height in the desktop's
    logical pixels, y down)."""

    def __init__(self, session):
        self.s = session

    def pixel(self, x, y):
        if not isinstance(self.s, WaylandSession):
            return self.s.pixel(x, y)
        # One point of the compositor's layout at one pixel per point, whatever the output's scale.
        done = subprocess.run(["grim", "-s", "1", "-t", "ppm", "-g", f"{x},{y} 1x1", "-"], env=self.s.env(),
                              check=True, timeout=60, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return tuple(done.stdout[-3:])

    def closed_notch_on(self, screen):
        _, x, y, width, _ = screen
        return is_black(self.pixel(x + width // 2, y + NOTCH_HEIGHT // 2))

    def open_on(self, screen):
        _, x, y, width, _ = screen
        return is_black(self.pixel(x + width // 2, y + NOTCH_HEIGHT + SHEET_DEPTH - 8))

    def nothing_on(self, screen):
        _, x, y, width, _ = screen
        return is_near(self.pixel(x + width // 2, y + NOTCH_HEIGHT // 2), BACKGROUND)

    def glow_on(self, screen):
        """The glow along the screen's left and right edges, inside it."""
        _, x, y, width, height = screen
        return all(self.lit(px, y + height // 2) for px in (x + 20, x + width - 21))

    def lit(self, x, y):
        rgb = self.pixel(x, y)
        return rgb[0] > 200 and rgb[2] > 150

    def wait_notch_on(self, screen, others, what):
        wait_until(lambda: self.closed_notch_on(screen) and all(self.nothing_on(o) for o in others), DEADLINE,
                   f"the closed notch on {screen[0]} {what}")


# -- X11: RandR monitors ----------------------------------------------------------------------------------

def x11_session(tools):
    return Session(tools, size=(3840, 1080))


def set_monitor(s, screen, output):
    name, x, y, width, height = screen
    # Millimetres as a 96 dpi screen has them.
    s.xrandr("--setmonitor", name, f"{width}/{width * 254 // 960}x{height}/{height * 254 // 960}+{x}+{y}", output)


def split_screen(s):
    """The X screen as two monitors: LEFT-1 on the screen's output, RIGHT-1 on none."""
    set_monitor(s, LEFT, "screen")
    set_monitor(s, RIGHT, "none")


def nolta_windows_inside(s, screen):
    _, x, y, width, height = screen
    for w in s.nolta_windows():
        if w["mapped"] and w["width"] > 1:
            assert x <= w["x"] and w["x"] + w["width"] <= x + width and y <= w["y"] and w["y"] + w["height"] <= y + height, \
                (w, s.nolta_windows())


def case_x11_chosen_monitor(s, nolta):
    """The setting puts the notch on the second monitor; removing the monitor moves it, closed, to the first
    (an open notch closes first, no window stays where the monitor was); the monitor's return brings it back.
    Ten times; the log names the screen at start and after each change."""
    split_screen(s)
    screens = Screens(s)
    write_settings(s, settings("RIGHT-1"))
    s.pointer("move", 960, 800)
    s.start_nolta(nolta)
    screens.wait_notch_on(RIGHT, [LEFT], "at start")
    desktop_tests.keep_screenshot(s, "x11_on_right")
    for cycle in range(10):
        s.dbus_signal("open")
        wait_until(lambda: screens.open_on(RIGHT), DEADLINE, "the notch open on RIGHT-1")
        s.xrandr("--delmonitor", "RIGHT-1")
        screens.wait_notch_on(LEFT, [], "once RIGHT-1 went")
        assert not screens.open_on(LEFT), "the notch moved open"
        nolta_windows_inside(s, LEFT)
        if cycle == 0:
            desktop_tests.keep_screenshot(s, "x11_right_removed")
        set_monitor(s, RIGHT, "none")
        screens.wait_notch_on(RIGHT, [LEFT], "once RIGHT-1 came back")
    nolta_windows_inside(s, RIGHT)
    wait_until(lambda: len(screen_lines(s)) == 21, DEADLINE, "a log line for each change")
    assert screen_lines(s) == [label(RIGHT)] + [label(LEFT), label(RIGHT)] * 10, screen_lines(s)


def case_x11_hover_on_chosen(s, nolta):
    """The hover zone lies on the chosen monitor: the pointer over the notch there opens it, leaving closes it;
    once the monitor went, the zone is at the first monitor's top centre and none is left where it was. Ten
    times."""
    split_screen(s)
    screens = Screens(s)
    write_settings(s, settings("RIGHT-1"))
    s.pointer("move", 960, 800)
    s.start_nolta(nolta)
    screens.wait_notch_on(RIGHT, [LEFT], "at start")
    for _ in range(10):
        s.pointer("move", 2880, 8)
        wait_until(lambda: screens.open_on(RIGHT), DEADLINE, "the notch open under the pointer on RIGHT-1")
        s.pointer("move", 2880, 800)
        wait_until(lambda: not screens.open_on(RIGHT), DEADLINE, "the notch closed once the pointer left")
        s.xrandr("--delmonitor", "RIGHT-1")
        screens.wait_notch_on(LEFT, [], "once RIGHT-1 went")
        s.pointer("move", 2880, 8)
        assert holds_for(lambda: not screens.open_on(LEFT), 0.5), "the old hover zone opened the notch"
        s.pointer("move", 960, 8)
        wait_until(lambda: screens.open_on(LEFT), DEADLINE, "the notch open under the pointer on LEFT-1")
        s.pointer("move", 960, 800)
        wait_until(lambda: not screens.open_on(LEFT), DEADLINE, "the notch closed on LEFT-1")
        set_monitor(s, RIGHT, "none")
        screens.wait_notch_on(RIGHT, [LEFT], "once RIGHT-1 came back")


def case_x11_menu_chooses_screen(s, nolta):
    """The settings menu's "Bildschirm" submenu lists "Hauptbildschirm" and each monitor with its size; choosing
    one moves the notch there at once and keeps the choice in the settings file. Five times each way."""
    split_screen(s)
    screens = Screens(s)
    write_settings(s, settings("main"))
    s.pointer("move", 960, 800)
    s.start_nolta(nolta)
    screens.wait_notch_on(LEFT, [RIGHT], "at start")
    panels = {w["id"] for w in s.nolta_windows()}
    row = None  # the submenu's row in the menu, found by the pointer once

    def menus():
        return [w for w in s.nolta_windows() if w["mapped"] and w["id"] not in panels]

    def choose(screen, index):
        nonlocal row
        _, x, _, width, _ = screen
        s.pointer("move", x + width // 2, 8)
        wait_until(lambda: screens.open_on(screen), DEADLINE, f"the notch open on {screen[0]}")
        s.pointer("move", x + width // 2 + 780 // 2 - 18 - 13, NOTCH_HEIGHT // 2, "down", 1, "up", 1)
        wait_until(lambda: len(menus()) == 1, DEADLINE, "the settings menu")
        menu = menus()[0]
        rows = [row] if row is not None else range(menu["y"] + 4, menu["y"] + menu["height"], 6)
        for y in rows:
            s.pointer("move", menu["x"] + 40, y)
            if not holds_for(lambda: len(menus()) < 2, 0.35):  # the submenu opened under the pointer
                row = y
                break
        wait_until(lambda: len(menus()) == 2, DEADLINE, "the screen submenu")
        submenu = [w for w in menus() if w["id"] != menu["id"]][0]
        # Three items: the main screen, LEFT-1 and RIGHT-1.
        item = submenu["height"] // 3
        s.pointer("move", submenu["x"] + 40, row, "move", submenu["x"] + 40, submenu["y"] + item * index + item // 2,
                  "down", 1, "up", 1)
        wait_until(lambda: not menus(), DEADLINE, "the menus to close")

    for round in range(5):
        choose(LEFT, 2)
        screens.wait_notch_on(RIGHT, [LEFT], "chosen in the menu")
        if round == 0:
            desktop_tests.keep_screenshot(s, "x11_menu_chose_right")
        assert "screen=RIGHT-1" in open(os.path.join(s.config_home, "Nolta", "Nolta.conf")).read()
        s.pointer("move", 2880, 800)
        choose(RIGHT, 0)
        screens.wait_notch_on(LEFT, [RIGHT], "with the main screen chosen in the menu")
        assert "screen=main" in open(os.path.join(s.config_home, "Nolta", "Nolta.conf")).read()
        s.pointer("move", 960, 800)


def case_x11_main_and_absent(s, nolta):
    """`main` is the primary monitor; a named output that is not connected also gives the main one, and the
    notch moves to it when it is connected later."""
    split_screen(s)
    screens = Screens(s)
    write_settings(s, settings("main"))
    s.start_nolta(nolta)
    screens.wait_notch_on(LEFT, [RIGHT], "with the setting main")
    assert s.stop_nolta() == 0
    s.xrandr("--delmonitor", "RIGHT-1")
    write_settings(s, settings("RIGHT-1"))
    s.start_nolta(nolta)
    screens.wait_notch_on(LEFT, [RIGHT], "while RIGHT-1 is absent")
    for _ in range(5):
        set_monitor(s, RIGHT, "none")
        screens.wait_notch_on(RIGHT, [LEFT], "once RIGHT-1 is connected")
        s.xrandr("--delmonitor", "RIGHT-1")
        screens.wait_notch_on(LEFT, [RIGHT], "once RIGHT-1 went")


def case_x11_edge_light_on_chosen(s, nolta):
    """The ring light lights the chosen monitor's edges only, and follows the notch to the other monitor."""
    split_screen(s)
    screens = Screens(s)
    write_settings(s, settings("RIGHT-1"))
    s.start_nolta(nolta)
    screens.wait_notch_on(RIGHT, [LEFT], "at start")
    for cycle in range(5):
        s.dbus_signal("ringlight")
        wait_until(lambda: screens.glow_on(RIGHT), DEADLINE, "the glow along RIGHT-1's edges")
        assert not screens.lit(20, 540) and not screens.lit(1919 - 20, 540), "LEFT-1's edges are lit too"
        if cycle == 0:
            desktop_tests.keep_screenshot(s, "x11_glow_on_right")
        s.xrandr("--delmonitor", "RIGHT-1")
        wait_until(lambda: screens.glow_on(LEFT), DEADLINE, "the glow along LEFT-1's edges")
        assert not screens.lit(1920 + 20, 540) and not screens.lit(3840 - 21, 540), "the glow stayed on RIGHT-1"
        nolta_windows_inside(s, LEFT)
        set_monitor(s, RIGHT, "none")
        wait_until(lambda: screens.glow_on(RIGHT) and not screens.lit(20, 540), DEADLINE, "the glow back on RIGHT-1")
        s.dbus_signal("ringlight")
        wait_until(lambda: not screens.lit(1920 + 20, 540), DEADLINE, "the glow to go")


# -- sway: headless outputs made and changed at run time -------------------------------------------------

FIRST = ("HEADLESS-1", 0, 0, 1920, 1080)
SECOND = ("HEADLESS-2", 1920, 0, 1920, 1080)


def swaymsg(s, *command):
    done = subprocess.run(["swaymsg", *command], env=s.env(), timeout=30, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT)
    assert done.returncode == 0, done.stdout.decode(errors="replace")


def sway_outputs(s):
    done = subprocess.run(["swaymsg", "-r", "-t", "get_outputs"], env=s.env(), check=True, timeout=30,
                          stdout=subprocess.PIPE)
    return {o["name"]: o for o in json.loads(done.stdout) if o.get("active")}


def add_second_output(s):
    swaymsg(s, "create_output")
    wait_until(lambda: "HEADLESS-2" in sway_outputs(s), DEADLINE, "the second output")
    swaymsg(s, "output", "HEADLESS-2", "pos", "1920", "0", "bg", "#%02x%02x%02x" % BACKGROUND, "solid_color")


def keep_output_shot(s, output, name):
    if desktop_tests.SHOTS:
        os.makedirs(desktop_tests.SHOTS, exist_ok=True)
        subprocess.run(["grim", "-o", output, os.path.join(desktop_tests.SHOTS, name + ".png")], env=s.env(),
                       check=True, timeout=60, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def output_rows(s, output, y, rows=1):
    """Rows of an output's own pixels (at its scale) from `y` down, as grim shoots the output."""
    data = subprocess.run(["grim", "-o", output, "-t", "ppm", "-"], env=s.env(), check=True, timeout=60,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    # P6, width, height, maxval, each followed by one whitespace byte.
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    at += 1
    width = int(fields[1])
    return [[tuple(data[at + 3 * (row * width + i):at + 3 * (row * width + i) + 3]) for i in range(width)]
            for row in range(y, y + rows)]


def black_width(row):
    black = [i for i, rgb in enumerate(row) if is_black(rgb)]
    return black[-1] - black[0] + 1 if black else 0


def menu_rows(s, x, top, bottom, origin=0):
    """The rows of a menu that light up under the pointer, top to bottom, as (first y, last y): the pointer is
    moved down the menu at `x` (on the output its pointer is mapped to, whose left edge lies at `origin`), and
    each time the lit capsule's extent is read from the column beside it."""
    rows, y = [], top
    while y < bottom:
        s.pointer("move", x, y)
        column = [row[0] for row in s.grab(origin + x - 24, top, 1, bottom - top)]
        lit = [max(rgb) > 40 for rgb in column]  # the capsule of a lit row, on the menu's near-black
        if not lit[y - top]:
            y += 2  # a divider or the menu's margin
            continue
        first = last = y - top
        while first > 0 and lit[first - 1]:
            first -= 1
        while last + 1 < len(lit) and lit[last + 1]:
            last += 1
        if 16 <= last - first + 1 <= 32:  # an item's height; a divider's hairline or the sheet below is none
            rows.append((top + first, top + last))
        y = top + last + 2
    return rows


def case_wayland_menu_chooses_screen(s, nolta):
    """With the layer shell the "Bildschirm" submenu takes the settings menu's place (one popup at a time);
    choosing an output there moves the notch to it at once. Three times each way."""
    add_second_output(s)
    screens = Screens(s)
    write_settings(s, settings("main") + displays["wayland"])
    s.start_nolta(nolta)
    screens.wait_notch_on(FIRST, [SECOND], "at start")
    for round in range(6):
        here, there, index = (FIRST, SECOND, 2) if round % 2 == 0 else (SECOND, FIRST, 0)
        # The test's pointer moves on the output the notch is on, in that output's points.
        swaymsg(s, "input", "type:pointer", "map_to_output", here[0])
        origin = here[1]
        s.pointer("move", 960, 8)
        wait_until(lambda: screens.open_on(here), DEADLINE, f"the notch open on {here[0]}")
        s.pointer("move", 960 + 780 // 2 - 18 - 13, NOTCH_HEIGHT // 2, "down", 1, "up", 1)
        # The menu opens below the gear, ending by the sheet's right edge; this is inside its items.
        x = 960 + 780 // 2 - 160
        wait_until(lambda: max(screens.pixel(origin + x, NOTCH_HEIGHT + 30)) < 40, DEADLINE, "the settings menu")
        rows = menu_rows(s, x, NOTCH_HEIGHT + 4, NOTCH_HEIGHT + 300, origin)
        # Ringlicht first, then the toggles, "Bildschirm" last of them, and "Nolta beenden".
        assert len(rows) >= 4, rows
        s.pointer("move", x, sum(rows[-2]) // 2, "down", 1, "up", 1)
        choices = menu_rows(s, x, NOTCH_HEIGHT + 4, NOTCH_HEIGHT + 120, origin)
        # Hauptbildschirm, HEADLESS-1, HEADLESS-2.
        assert len(choices) == 3, choices
        s.pointer("move", x, sum(choices[index]) // 2, "down", 1, "up", 1, "move", 960, 800)
        screens.wait_notch_on(there, [here], "chosen in the submenu")
        if round == 0:
            keep_output_shot(s, "HEADLESS-2", "wayland_menu_chose_second")
        assert f"screen={'HEADLESS-2' if index == 2 else 'main'}" in open(
            os.path.join(s.config_home, "Nolta", "Nolta.conf")).read()


def sway_follows_output(s, nolta, system):
    """The setting names an output that is not there yet: the notch waits on the first one and moves to the
    second when it is made at run time. There it follows scale 2, a new mode and a new position, three rounds;
    an open notch closes first; the log names each new place. (sway 1.7 cannot disable a headless output: it
    fails to commit it and keeps it, so no output goes here.)"""
    screens = Screens(s)
    write_settings(s, settings("HEADLESS-2") + displays[system])
    s.start_nolta(nolta, environments.get(system))
    screens.wait_notch_on(FIRST, [], "while HEADLESS-2 is absent")
    add_second_output(s)
    screens.wait_notch_on(SECOND, [FIRST], "once HEADLESS-2 is made")
    keep_output_shot(s, "HEADLESS-2", f"{system}_on_second")
    notch = black_width(output_rows(s, "HEADLESS-2", NOTCH_HEIGHT // 2)[0])
    expected = [label(FIRST), label(SECOND)]
    half = ("HEADLESS-2", 1920, 0, 960, 540)
    small = ("HEADLESS-2", 1920, 0, 1280, 720)
    below = ("HEADLESS-2", 0, 1080, 1280, 720)
    for round in range(3):
        s.dbus_signal("open")
        wait_until(lambda: screens.open_on(SECOND), DEADLINE, "the notch open on HEADLESS-2")
        swaymsg(s, "output", "HEADLESS-2", "scale", "2")
        screens.wait_notch_on(half, [FIRST], "at scale 2")
        assert not screens.open_on(half), "the notch stayed open"
        # At the output's scale: twice as many of its pixels as at scale 1.
        wait_until(lambda: abs(black_width(output_rows(s, "HEADLESS-2", NOTCH_HEIGHT // 2)[0]) - 2 * notch) <= 4,
                   DEADLINE, "the notch twice as wide in the output's pixels")
        if round == 0:
            keep_output_shot(s, "HEADLESS-2", f"{system}_second_scale_2")
        swaymsg(s, "output", "HEADLESS-2", "scale", "1")
        screens.wait_notch_on(SECOND, [FIRST], "back at scale 1")

        swaymsg(s, "output", "HEADLESS-2", "mode", "1280x720")
        screens.wait_notch_on(small, [FIRST], "in the mode 1280x720")
        swaymsg(s, "output", "HEADLESS-2", "pos", "0", "1080")
        screens.wait_notch_on(below, [FIRST], "below the first output")
        if round == 0:
            keep_output_shot(s, "HEADLESS-2", f"{system}_second_moved")
        swaymsg(s, "output", "HEADLESS-2", "pos", "1920", "0", "mode", "1920x1080")
        screens.wait_notch_on(SECOND, [FIRST], "back in its place and mode")
        expected += [label(half), label(SECOND), label(small), label(below), label(SECOND)]
    said = screen_lines(s)
    for line in set(expected):
        assert line in said, (line, said)
    assert said[:2] == expected[:2], said


def sway_edge_light(s, nolta, system):
    """The ring light lights the chosen output's edges only, and follows it to a new place."""
    add_second_output(s)
    screens = Screens(s)
    write_settings(s, settings("HEADLESS-2") + displays[system])
    s.start_nolta(nolta)
    screens.wait_notch_on(SECOND, [FIRST], "at start")
    below = ("HEADLESS-2", 0, 1080, 1920, 1080)
    for cycle in range(3):
        s.dbus_signal("ringlight")
        wait_until(lambda: screens.glow_on(SECOND), DEADLINE, "the glow along HEADLESS-2's edges")
        # Under XWayland sway may show a band window's first picture for a frame where it was parked.
        wait_until(lambda: not screens.lit(20, 540) and not screens.lit(1920 - 21, 540), DEADLINE,
                   "HEADLESS-1's edges dark")
        if cycle == 0:
            keep_output_shot(s, "HEADLESS-2", f"{system}_glow_on_second")
            keep_output_shot(s, "HEADLESS-1", f"{system}_no_glow_on_first")
        swaymsg(s, "output", "HEADLESS-2", "pos", "0", "1080")
        wait_until(lambda: screens.glow_on(below) and not screens.lit(20, 540), DEADLINE,
                   "the glow along HEADLESS-2's edges below HEADLESS-1")
        swaymsg(s, "output", "HEADLESS-2", "pos", "1920", "0")
        wait_until(lambda: screens.glow_on(SECOND) and not screens.lit(20, 540), DEADLINE,
                   "the glow back on HEADLESS-2 only")
        s.dbus_signal("ringlight")
        wait_until(lambda: not screens.lit(1920 + 20, 540), DEADLINE, "the glow to go")


displays = {"xwayland": "displaySystem=xwayland\n", "wayland": "displaySystem=wayland\n",
            "xwayland_outputs": "displaySystem=xwayland\n"}
# Without sway's IPC the outputs come from the compositor's wl_output and xdg_output, as on other compositors.
environments = {"xwayland_outputs": {"SWAYSOCK": None}}


# -- the same removal and return on each display system ----------------------------------------------------

class Rig:
    """One display system with two screens and a change of the second one, on which the notch is, and back:
    where the notch is after the change (`after_going`) and after the way back (`after_return`, while
    `elsewhere` shows none)."""
    SYSTEMS = ("x11", "xwayland", "wayland")

    @staticmethod
    def make(system, tools):
        return X11Rig(tools) if system == "x11" else SwayRig(tools, system)

    def start_nolta(self, nolta):
        write_settings(self.session, settings(self.second) + self.extra_settings)
        self.session.start_nolta(nolta)


class X11Rig(Rig):
    """The second monitor goes and comes back."""
    second = "RIGHT-1"
    extra_settings = ""
    after_going = LEFT
    after_return = RIGHT
    elsewhere = LEFT

    def __init__(self, tools):
        self.session = x11_session(tools)

    def prepare(self):
        split_screen(self.session)

    def go(self):
        self.session.xrandr("--delmonitor", "RIGHT-1")

    def come_back(self):
        set_monitor(self.session, RIGHT, "none")


class SwayRig(Rig):
    """sway 1.7 cannot disable a headless output, so here the second output moves below the first and back
    instead of going: the notch on it follows, and the first output stays as it is."""
    second = "HEADLESS-2"
    after_going = ("HEADLESS-2", 0, 1080, 1920, 1080)
    after_return = SECOND
    elsewhere = FIRST

    def __init__(self, tools, system):
        self.session = WaylandSession(tools)
        self.extra_settings = displays[system]

    def prepare(self):
        add_second_output(self.session)

    def go(self):
        swaymsg(self.session, "output", "HEADLESS-2", "pos", "0", "1080")

    def come_back(self):
        swaymsg(self.session, "output", "HEADLESS-2", "pos", "1920", "0")


def fifty_cycles(system):
    def run(s, nolta):
        """Fifty changes of the chosen screen and back in a row (on X11 it goes and comes back): no crash, the
        notch always on the right screen, a log line for each change."""
        rig = RIGS[id(s)]
        rig.prepare()
        screens = Screens(s)
        rig.start_nolta(nolta)
        screens.wait_notch_on(rig.after_return, [rig.elsewhere], "at start")
        said = 1

        def logged(what):
            # Nolta has seen the change itself: a layer surface moves with its output without Nolta.
            wait_until(lambda: len(screen_lines(s)) == said, DEADLINE, f"the log line {what}")

        for _ in range(CYCLES):
            rig.go()
            screens.wait_notch_on(rig.after_going, [], "after the change")
            said += 1
            logged("after the change")
            rig.come_back()
            screens.wait_notch_on(rig.after_return, [rig.elsewhere], "after the way back")
            said += 1
            logged("after the way back")
        assert s.nolta_running()
        assert screen_lines(s)[-1] == label(rig.after_return), screen_lines(s)[-1]
    return run


RIGS = {}  # the rig of each case's session, by the session's id


def rig_session(system):
    def make(tools):
        rig = Rig.make(system, tools)
        RIGS[id(rig.session)] = rig
        return rig.session
    return make


def on(system, case):
    return lambda s, nolta: case(s, nolta, system)


CASES = {
    "x11_chosen_monitor": (case_x11_chosen_monitor, x11_session),
    "x11_hover_on_chosen": (case_x11_hover_on_chosen, x11_session),
    "x11_menu_chooses_screen": (case_x11_menu_chooses_screen, x11_session),
    "x11_main_and_absent": (case_x11_main_and_absent, x11_session),
    "x11_edge_light_on_chosen": (case_x11_edge_light_on_chosen, x11_session),
    "x11_fifty_cycles": (fifty_cycles("x11"), rig_session("x11")),
    "xwayland_follows_output": (on("xwayland", sway_follows_output), WaylandSession),
    "wayland_follows_output": (on("wayland", sway_follows_output), WaylandSession),
    "xwayland_follows_wl_output": (on("xwayland_outputs", sway_follows_output), WaylandSession),
    "xwayland_edge_light_on_chosen": (on("xwayland", sway_edge_light), WaylandSession),
    "wayland_menu_chooses_screen": (case_wayland_menu_chooses_screen, WaylandSession),
    "wayland_edge_light_on_chosen": (on("wayland", sway_edge_light), WaylandSession),
    "xwayland_fifty_moves": (fifty_cycles("xwayland"), rig_session("xwayland")),
    "wayland_fifty_moves": (fifty_cycles("wayland"), rig_session("wayland")),
}


def make_session(tools, make):
    """The case's own session, for desktop_tests.main, which makes each case's session from a callable."""
    return make(tools)


make_session.CannotStart = CannotStart


if __name__ == "__main__":
    sys.exit(desktop_tests.main({name: (run, {"make": make}) for name, (run, make) in CASES.items()}, make_session))
