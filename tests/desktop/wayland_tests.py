#!/usr/bin/python3
"""Nolta on a Wayland desktop, through XWayland and with layer-shell surfaces of its own: headless sway, or KWin
for the cases named kwin_… (see wayland_session.py), with a native window below the notch that records the
clicks it gets or starts drags. Exits with 77 (skipped) where the compositor cannot start.

    wayland_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR]
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_tests  # noqa: E402
from desktop_tests import AWAY, DEADLINE, MID_X, ON_NOTCH, SHEET_BODY, TARGET_COLOUR, WELCOMED, Desktop, is_near  # noqa: E402
from nolta_session import SCREEN_HEIGHT, SCREEN_WIDTH, holds_for, wait_until  # noqa: E402
from shelf_tests import Shelf, file_url  # noqa: E402
from wayland_session import KWinSession, WaylandSession  # noqa: E402

# Points on the Wayland window that a window of Nolta's covered before: the notch's 884 × 214 window beside
# and below the closed notch, and the ring light's full-screen window everywhere off the glow. XWayland
# ignores X input shapes, so the glow's own bands (its reach along each edge, 179 pixels) take their clicks.
GLOW = 179
BESIDE_CLOSED = [(MID_X - 150, 10), (MID_X + 300, 30), (MID_X, 100), (MID_X - 420, 200)]
WHILE_RING_LIGHT = [(MID_X, SCREEN_HEIGHT // 2), (MID_X - 420, 200), (GLOW + 1, GLOW + 1),
                    (SCREEN_WIDTH - GLOW - 2, SCREEN_HEIGHT - GLOW - 2), (GLOW + 20, SCREEN_HEIGHT // 2)]
# The layer-shell bands take no input at all: their own pixels let clicks through too.
ON_GLOW = [(20, SCREEN_HEIGHT // 2), (MID_X, SCREEN_HEIGHT - 20), (SCREEN_WIDTH - 20, 300)]
MENU_COLOUR = (0x14, 0x14, 0x14)  # the notch's menus are near-black, a shade lighter than the sheet
LOG_LINE = {False: "Anzeige: XWayland erkannt", True: "Anzeige: Wayland mit Layer-Shell"}


def next_press(window):
    """The next click the Wayland window reports, or None when none comes."""
    deadline = time.monotonic() + DEADLINE
    while time.monotonic() < deadline:
        line = WaylandSession.read_line(window, max(deadline - time.monotonic(), 0))
        if line is None:
            return None
        if line.startswith("press "):
            return line
    return None


def click_reaches(s, window, point):
    s.pointer("move", *point, "down", 1, "up", 1)
    return next_press(window) == f"press {point[0]} {point[1]} 1"


def start(s, nolta, native, env_changes=None, window=("target",)):
    """Nolta with its own surfaces (`native`) or through XWayland, as its setting chooses; `window` is the
    Wayland window's mode and its arguments."""
    window = s.open_wayland_window(TARGET_COLOUR, *window)
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start(WELCOMED + ("" if native else "displaySystem=xwayland\n"), env_changes=env_changes)
    wait_until(lambda: any(line.endswith(" " + LOG_LINE[native]) for line in desktop_tests.log_lines(s)),
               DEADLINE, f"the log line {LOG_LINE[native]!r}")
    return d, window


def case_hover(s, nolta, native):
    """Hover opens the notch; leaving it onto the Wayland window closes it, each time, from any side."""
    d, _ = start(s, nolta, native)
    assert holds_for(d.is_closed, 0.5), "the notch opened without the pointer on it"
    # Each time onto another point of the notch, as a hand comes back.
    for on_notch, leave_to in ((ON_NOTCH, AWAY), ((MID_X - 60, 4), (MID_X + 700, 40)), ((MID_X + 50, 12), (MID_X - 300, 400))):
        d.move(on_notch)
        d.wait_open()
        left = time.monotonic()
        d.move(leave_to)
        d.wait_closed(f"the notch to close with the pointer at {leave_to}")
        print(f"closed {time.monotonic() - left:.3f} s after the pointer left to {leave_to}")


def case_click_through(s, nolta, native):
    """Clicks beside the closed notch reach the Wayland window, and so do clicks off the glow while the
    ring light is on (on the glow too with surfaces of Nolta's own); the opened sheet keeps its own clicks."""
    d, window = start(s, nolta, native)
    for point in BESIDE_CLOSED:
        assert click_reaches(s, window, point), f"the click at {point} beside the closed notch was swallowed"

    d.move(ON_NOTCH)
    d.wait_open()
    inside = (MID_X - 380, d.nh + 140)  # the sheet's bottom-left padding
    s.pointer("move", *inside, "down", 1, "up", 1, "move", *AWAY)
    d.wait_closed()
    s.pointer("down", 1, "up", 1)
    assert next_press(window) == f"press {AWAY[0]} {AWAY[1]} 1", "the opened sheet let its click through"

    if native:
        # The surface keeps taking the pointer over the hover zone only, once the sheet has come to rest.
        time.sleep(1.0)
    else:
        # The closing sheet keeps its window until it has come to rest; the compositor takes the shrunk
        # window a moment after the X server does.
        wait_until(lambda: len(d.closed_notch_windows()) == 2, DEADLINE, "the notch window at the closed notch's size")
        time.sleep(0.5)
    for point in BESIDE_CLOSED:
        assert click_reaches(s, window, point), f"the click at {point} beside the notch closed again was swallowed"
    s.dbus_signal("ringlight")
    wait_until(d.glow_shown, DEADLINE, "the glow along the screen edges")
    for point in WHILE_RING_LIGHT + (ON_GLOW if native else []):
        assert click_reaches(s, window, point), f"the click at {point} was swallowed while the ring light was on"


def case_glow_below_notch(s, nolta, native):
    """The ring light's glow lies along the edges, leaves the middle alone and stays below the notch,
    closed and opened. The session asks Qt programs for Wayland, as many do."""
    d, _ = start(s, nolta, native, {"QT_QPA_PLATFORM": "wayland"})
    s.dbus_signal("ringlight")
    wait_until(d.glow_shown, DEADLINE, "the glow along the screen edges")
    assert is_near(s.pixel(MID_X, SCREEN_HEIGHT // 2), TARGET_COLOUR), "the ring light covers the middle"
    assert d.closed_notch_shown(), "the glow covers the closed notch"
    d.move(ON_NOTCH)
    d.wait_open("the opened sheet above the glow")  # its bottom lies inside the glow's top band
    d.move(AWAY)
    d.wait_closed()
    assert d.closed_notch_shown() and d.glow_shown(), "the glow covers the notch once it closed again"


class SettingsMenu:
    """The gear of the opened sheet and the menu it opens; `shown` tells whether the menu is on the screen."""

    def __init__(self, s, d, shown):
        self.s, self.d, self.shown = s, d, shown
        self.gear = (MID_X + SHEET_BODY // 2 - 18 - 13, d.nh // 2)
        # The menu hangs below the gear and ends at the sheet's right edge, its first item at the top: right
        # of its text, with 30 more of the menu right of it inside the sheet's blank right margin.
        self.first_item = (self.gear[0] - 10, d.nh + 10)

    def open(self):
        self.d.move(ON_NOTCH)
        self.d.wait_open()
        self.s.pointer("move", *self.gear, "down", 1, "up", 1)
        wait_until(self.shown, DEADLINE, "the settings menu")

    def dismissed_by_a_click_beside(self):
        """Opened, the pointer off it over the Wayland window, a click there: the menu goes, then the notch."""
        self.open()
        self.s.pointer("glide", *self.gear, *AWAY, 200)
        assert holds_for(self.d.is_open, 1.0), "the notch closed while its menu was open"
        self.s.pointer("down", 1, "up", 1)
        wait_until(lambda: not self.shown(), DEADLINE, "the menu to close after a click on the Wayland window")
        self.d.wait_closed("the notch to close once the menu is gone")


def case_xwayland_settings_menu(s, nolta):
    """The settings menu's items take their clicks and the screen beside it shows as before; a click on the
    Wayland window, which X clients never see, dismisses the menu, and the notch closes."""
    d, _ = start(s, nolta, False)
    panels = {w["id"] for w in s.nolta_windows()}
    menu = SettingsMenu(s, d, lambda: [w for w in s.nolta_windows() if w["mapped"] and w["id"] not in panels])

    menu.open()
    wait_until(lambda: is_near(s.pixel(*menu.first_item), MENU_COLOUR), DEADLINE, "the menu's first item drawn")
    assert is_near(s.pixel(*AWAY), TARGET_COLOUR), "the Wayland window beside the menu is hidden"
    # Gliding, as a hand moves: XWayland counts a jump onto another of its windows twice, and after a menu
    # it does not tell the notch of a jump from the sheet onto the Wayland window.
    s.pointer("glide", *menu.gear, *menu.first_item, 200, "down", 1, "up", 1)
    wait_until(d.glow_shown, DEADLINE, "the ring light switched on from the menu")
    wait_until(lambda: not menu.shown(), DEADLINE, "the menu to close after its item was chosen")
    s.pointer("glide", *menu.first_item, *AWAY, 200)
    d.wait_closed()

    menu.dismissed_by_a_click_beside()


def case_wayland_settings_menu(s, nolta):
    """The settings menu shows as a popup of the notch's own surface: its items light up under the pointer
    and take their clicks, and a click on the Wayland window beside it dismisses it, and the notch closes."""
    d, window = start(s, nolta, True)
    menu = SettingsMenu(s, d, lambda: is_near(s.pixel(*menu.first_item), MENU_COLOUR))
    first_item = menu.first_item

    menu.open()
    assert is_near(s.pixel(*AWAY), TARGET_COLOUR), "the Wayland window beside the menu is hidden"
    s.pointer("glide", *menu.gear, *first_item, 200)
    wait_until(lambda: not menu.shown(), DEADLINE, "the first item lit under the pointer")
    s.pointer("down", 1, "up", 1)
    wait_until(d.glow_shown, DEADLINE, "the ring light switched on from the menu")
    # The glow is the same on both sides of the screen once the menu has gone from this one (a little right
    # of the pointer, which the screenshots show).
    beside, mirrored = (first_item[0] + 30, first_item[1]), (SCREEN_WIDTH - 1 - first_item[0] - 30, first_item[1])
    wait_until(lambda: is_near(s.pixel(*beside), s.pixel(*mirrored)), DEADLINE, "the menu gone once its item was chosen")
    d.move(AWAY)
    d.wait_closed()

    # The popup holds the pointer: the click that dismisses it goes no further, as menus' clicks do.
    menu.dismissed_by_a_click_beside()
    assert next_press(window) is None, "the click that dismissed the menu reached the window too"


def drag_outcome(source, wanted):
    """The lines the drag source says until one of `wanted`, that one last; all of them when none comes."""
    lines = []
    deadline = time.monotonic() + DEADLINE
    while time.monotonic() < deadline:
        line = WaylandSession.read_line(source, max(deadline - time.monotonic(), 0))
        if not line:  # none in time, or the source gone
            break
        lines.append(line)
        if line in wanted:
            break
    return lines


def case_wayland_drop_onto_shelf(s, nolta):
    """A file dragged from a Wayland window onto the closed notch opens it, also after the drag went away and
    came back; the shelf lights up under it, and dropped there the file lands on the shelf, copied, and the
    source hears the drag finished."""
    path = os.path.join(s.home, "Bericht März.txt")
    with open(path, "w") as f:
        f.write("the report\n" * 20)
    url = file_url(path)
    d, source = start(s, nolta, True, window=("drag", url))
    shelf = Shelf(s, d)
    assert holds_for(d.is_closed, 0.5), "the notch opened without the pointer on it"

    source_at = (MID_X - 500, 600)  # on the window, away from the notch
    s.pointer("move", *source_at, "down", 1)
    assert drag_outcome(source, {"drag started"})[-1:] == ["drag started"], "the drag did not start"
    # Gliding: the compositor moves the drag with the pointer's motion.
    s.pointer("glide", *source_at, *ON_NOTCH, 300)
    d.wait_open("the file drag to open the notch")
    # Carried off the sheet the drag lets it close as a pointer does; brought back, it opens it again.
    s.pointer("glide", *ON_NOTCH, *AWAY, 300)
    d.wait_closed("the notch to close with the drag away")
    s.pointer("glide", *AWAY, *ON_NOTCH, 300)
    d.wait_open("the file drag back on the notch to open it again")
    s.pointer("glide", *ON_NOTCH, *shelf.centre(), 300)
    wait_until(lambda: s.pixel(*shelf.centre())[0] >= 20, DEADLINE, "the shelf to show the drag over it")
    shelf.shot("wayland-shelf-under-drag")
    s.pointer("up", 1)
    lines = drag_outcome(source, {"drag finished", "drag cancelled"})
    assert lines[-1:] == ["drag finished"], f"the drop did not finish: {lines}"
    assert "drag action copy" in lines and "sent text/uri-list" in lines, lines
    wait_until(lambda: shelf.urls() == [url], DEADLINE, "ablage.json to list the dropped file")
    wait_until(lambda: shelf.picture_shown(0), DEADLINE, "the dropped file's tile")
    if os.environ.get("NOLTA_DESKTOP_SHOTS"):
        time.sleep(1.5)  # the entrance settles, for the picture only
    shelf.shot("wayland-shelf-after-drop")
    d.move(AWAY)
    d.wait_closed()


def case_wayland_text_drag(s, nolta):
    """A drag of plain text over the closed notch leaves it closed, and dropped there it is refused."""
    d, source = start(s, nolta, True, window=("drag-text", "nur Text"))
    source_at = (MID_X - 500, 600)
    s.pointer("move", *source_at, "down", 1)
    assert drag_outcome(source, {"drag started"})[-1:] == ["drag started"], "the drag did not start"
    s.pointer("glide", *source_at, *ON_NOTCH, 300)
    assert holds_for(d.is_closed, 1.0), "a text drag opened the notch"
    s.pointer("up", 1)
    lines = drag_outcome(source, {"drag finished", "drag cancelled"})
    assert lines[-1:] == ["drag cancelled"], f"the text drop was not refused: {lines}"
    assert not any(line.startswith("sent ") for line in lines), lines


def case_wayland_scaled_output(s, nolta):
    """On an output at scale 2 the surfaces are drawn in the output's own pixels: the opened sheet's buffer
    is twice its 884 × 214 points, and the notch opens and closes where the pointer is."""
    # Both the screen and the pointer in the output's 1920 × 1080 pixels, the notch's points twice as large.
    s.open_wayland_window(TARGET_COLOUR)
    s.pointer("move", 1500, 900)
    folder = os.path.join(s.config_home, "Nolta")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Nolta.conf"), "w") as f:
        f.write(WELCOMED)
    # Nolta's own connection's requests, as libwayland writes them (Qt's connection is X11's).
    s.start_nolta(nolta, {"WAYLAND_DEBUG": "client"})

    def black(point):
        return all(channel < 24 for channel in s.pixel(*point))

    sheet = (MID_X, 300)  # in the sheet's body, below the closed notch's 48 pixels
    wait_until(lambda: black((MID_X, 20)), DEADLINE, "the closed notch")
    s.pointer("move", MID_X, 20)
    wait_until(lambda: black(sheet), DEADLINE, "the opened sheet")
    s.pointer("move", 1500, 900)
    wait_until(lambda: is_near(s.pixel(*sheet), TARGET_COLOUR), DEADLINE, "the sheet closed again")
    with open(s.nolta_output, errors="replace") as f:
        requests = f.read()
    assert re.search(r"wl_surface@\d+\.set_buffer_scale\(2\)", requests), "no buffer drawn at the output's scale"
    assert re.search(r"wl_shm_pool@\d+\.create_buffer\(new id wl_buffer@\d+, 0, 1768, 428, 7072,", requests), \
        "no buffer of the opened sheet's 1768 × 428 pixels"


def glow_gone(s):
    return is_near(s.pixel(20, SCREEN_HEIGHT // 2), TARGET_COLOUR)


# Nolta's own connection's requests as libwayland writes them with WAYLAND_DEBUG (Qt's connection is X11's).
TRACED = {"WAYLAND_DEBUG": "client"}


class EdgeLightSurfaces:
    """The edge light's layer surfaces Nolta made and destroyed so far, read from its traced requests."""

    MADE = re.compile(r"get_layer_surface\(new id zwlr_layer_surface_v1@(\d+),.*\"nolta-edge-light\"\)")
    GONE = re.compile(r"-> zwlr_layer_surface_v1@(\d+)\.destroy\(\)")

    def __init__(self, s):
        self.s, self.at, self.made, self.alive = s, 0, 0, set()

    def update(self):
        with open(self.s.nolta_output, "rb") as f:
            f.seek(self.at)
            data = f.read()
        end = data.rfind(b"\n") + 1  # whole lines only
        self.at += end
        for line in data[:end].decode(errors="replace").splitlines():
            if "-> wl_display@1.get_registry(" in line:
                self.alive.clear()  # a new connection: the old one's objects went with it
            elif made := self.MADE.search(line):
                self.made += 1
                self.alive.add(made.group(1))
            elif gone := self.GONE.search(line):
                self.alive.discard(gone.group(1))
        return self


def toggle_ring_light(s, d, times, what="", surfaces=None):
    """The ring light on and off `times` times: the glow along the edges each time, and gone each time. With
    `surfaces` (Nolta traced), each time on new surfaces of its own, each time off until they are gone."""
    for i in range(times):
        made = surfaces.update().made if surfaces else 0
        s.dbus_signal("ringlight")
        wait_until(d.glow_shown, DEADLINE, f"the glow switched on the {i + 1}. time{what}")
        assert d.closed_notch_shown(), f"the notch went with the glow switched on the {i + 1}. time{what}"
        if surfaces:
            assert surfaces.update().made > made, f"the glow shown the {i + 1}. time{what} on surfaces made before"
        s.dbus_signal("ringlight")
        wait_until(lambda: glow_gone(s), DEADLINE, f"the glow switched off the {i + 1}. time{what}")
        assert d.closed_notch_shown(), f"the notch went with the glow switched off the {i + 1}. time{what}"
        if surfaces:
            wait_until(lambda: not surfaces.update().alive, DEADLINE,
                       f"the glow's surfaces gone the {i + 1}. time{what}", interval=0.2)


def case_ring_light_toggles(s, nolta):
    """The ring light switched on and off ten times: the glow comes each time as the first, the notch stays,
    and the compositor ends no connection of Nolta's."""
    d, _ = start(s, nolta, True, TRACED)
    toggle_ring_light(s, d, 10, surfaces=EdgeLightSurfaces(s))
    assert not any("Wayland:" in line for line in desktop_tests.log_lines(s)), desktop_tests.log_lines(s)


# Where a hand comes from onto the closed notch: along the top from either side, from below, slantwise.
GLIDES_IN = [((MID_X - 400, 6), ON_NOTCH), ((MID_X + 400, 10), (MID_X + 40, 10)), ((MID_X, 500), (MID_X, 12)),
             ((MID_X - 300, 300), (MID_X - 50, 8)), ((MID_X + 250, 150), (MID_X + 60, 14))]


def case_glide_openings(s, nolta):
    """Twenty openings by gliding onto the closed notch: the sheet opens under the pointer and stays open
    while the pointer rests on it, then closes when the pointer glides away."""
    d, _ = start(s, nolta, True)
    for i in range(20):
        origin, on_notch = GLIDES_IN[i % len(GLIDES_IN)]
        s.pointer("move", *origin)
        d.wait_closed(f"the notch closed before opening {i + 1}")
        s.pointer("glide", *origin, *on_notch, 250)
        d.wait_open(f"opening {i + 1} by a glide from {origin}")
        assert holds_for(d.is_open, 1.0), f"opening {i + 1} from {origin} snapped shut under the pointer"
        s.pointer("glide", *on_notch, *AWAY, 250)
        d.wait_closed(f"the notch to close after opening {i + 1}")
    assert not any("Wayland:" in line for line in desktop_tests.log_lines(s)), desktop_tests.log_lines(s)


def wait_log(s, text, after=0):
    """The first log line from the `after`th on that holds `text`, and its index."""
    def found():
        lines = desktop_tests.log_lines(s)
        return next(((i, line) for i, line in enumerate(lines) if i >= after and text in line), None)
    return wait_until(found, DEADLINE, f"the log line with {text!r}")


# The faults the preloaded library forces, and how Nolta's log names each.
FAULTS = {"once": "Wayland: protocol error", "lose": "Wayland: the connection to the compositor is lost"}


def case_protocol_error_recovers(s, nolta):
    """A protocol error forced on Nolta's connection (one wrong configure serial, by a preloaded library), or
    the connection shut down, is logged, the connection made anew, and the notch works again: the glow switched
    on shows, the sheet opens under the pointer and closes; errors and losses in turn, four times."""
    fault = os.path.join(s.dir, "wayland-fault")
    library = os.path.join(s.tools, "libnolta_wayland_fault.so")
    assert os.path.exists(library), library
    d, _ = start(s, nolta, True, {"LD_PRELOAD": library, "WAYLAND_FAULT_FILE": fault, **TRACED})
    surfaces = EdgeLightSurfaces(s)
    after = 0
    for i, mode in enumerate(["once", "lose", "once", "lose"]):
        with open(fault, "w") as f:
            f.write(mode + "\n")
        forced = time.monotonic()
        s.dbus_signal("ringlight")  # four new surfaces, each acknowledging its first configure
        at, line = wait_log(s, FAULTS[mode], after)
        assert "connecting again in" in line, line
        after, _ = wait_log(s, "Wayland: connected again", at)
        assert not os.path.exists(fault), "the wrong serial was never sent"
        wait_until(d.glow_shown, DEADLINE, f"the glow after error {i + 1}")
        wait_until(d.closed_notch_shown, DEADLINE, f"the notch after error {i + 1}")
        print(f"notch and glow back {time.monotonic() - forced:.3f} s after the forced fault {i + 1} ({mode})")
        d.move(ON_NOTCH)
        d.wait_open(f"the sheet to open after error {i + 1}")
        assert holds_for(d.is_open, 0.8), f"the sheet snapped shut after error {i + 1}"
        d.move(AWAY)
        d.wait_closed(f"the notch to close after error {i + 1}")
        s.dbus_signal("ringlight")
        wait_until(lambda: glow_gone(s), DEADLINE, f"the glow off after error {i + 1}")
        wait_until(lambda: not surfaces.update().alive, DEADLINE, f"the glow's surfaces gone after error {i + 1}",
                   interval=0.2)
    toggle_ring_light(s, d, 3, " after the errors", surfaces)
    assert not os.path.exists(fault)


def case_protocol_errors_fall_back_to_xwayland(s, nolta):
    """Protocol errors on every connection made anew (each first configure acknowledged with a wrong serial):
    after the last try Nolta starts again with X windows, in the same process, and the notch opens under the
    pointer and closes, and the ring light shows, through XWayland."""
    fault = os.path.join(s.dir, "wayland-fault")
    library = os.path.join(s.tools, "libnolta_wayland_fault.so")
    d, _ = start(s, nolta, True, {"LD_PRELOAD": library, "WAYLAND_FAULT_FILE": fault})
    with open(fault, "w") as f:
        f.write("always\n")
    forced = time.monotonic()
    s.dbus_signal("ringlight")
    # Five connections made anew after 0.5, 1, 2, 4 and 8 s, each failing at once.
    lost = wait_until(lambda: next((i for i, line in enumerate(desktop_tests.log_lines(s))
                                    if "connections made anew failed in a row" in line), None),
                      60, "the log line that the layer surfaces stop")
    restarted = wait_log(s, "Nolta startet neu über XWayland", lost)[0]
    wait_log(s, LOG_LINE[False], restarted)
    os.unlink(fault)
    wait_until(d.closed_notch_shown, DEADLINE, "the closed notch through XWayland")
    print(f"the notch back through XWayland {time.monotonic() - forced:.3f} s after the first forced error")
    lines = desktop_tests.log_lines(s)
    assert sum("Wayland: protocol error" in line for line in lines) == 6, lines
    assert s.nolta.poll() is None, "the process that started again ended"
    assert holds_for(d.is_closed, 0.5), "the notch opened without the pointer on it"
    for _ in range(3):
        s.pointer("glide", *AWAY, *ON_NOTCH, 250)
        d.wait_open("the sheet to open through XWayland")
        s.pointer("glide", *ON_NOTCH, *AWAY, 250)
        d.wait_closed("the sheet to close through XWayland")
    # The ring light switched on before the errors is on again in the new start's settings or not: either way
    # it switches.
    s.dbus_signal("ringlight")
    if not holds_for(lambda: not d.glow_shown(), 1.0):
        s.dbus_signal("ringlight")
        wait_until(lambda: glow_gone(s), DEADLINE, "the glow off through XWayland")
        s.dbus_signal("ringlight")
    wait_until(d.glow_shown, DEADLINE, "the glow through XWayland")


def through(case, native):
    return lambda s, nolta: case(s, nolta, native)


CASES = {
    "xwayland_settings_menu": (case_xwayland_settings_menu, {}),
    "wayland_settings_menu": (case_wayland_settings_menu, {}),
    "wayland_scaled_output": (case_wayland_scaled_output, {"scale": 2}),
    "wayland_drop_onto_shelf": (case_wayland_drop_onto_shelf, {}),
    "wayland_text_drag": (case_wayland_text_drag, {}),
    "wayland_ring_light_toggles": (case_ring_light_toggles, {}),
    "wayland_glide_openings": (case_glide_openings, {}),
    "wayland_protocol_error_recovers": (case_protocol_error_recovers, {}),
    "wayland_protocol_errors_fall_back_to_xwayland": (case_protocol_errors_fall_back_to_xwayland, {}),
}
for name, case in (("hover", case_hover), ("click_through", case_click_through),
                   ("glow_below_notch", case_glow_below_notch)):
    CASES["xwayland_" + name] = (through(case, False), {})
    CASES["wayland_" + name] = (through(case, True), {})
# The same on KWin (sway's by default).
for name, (case, options) in list(CASES.items()):
    CASES["kwin_" + name] = (case, {**options, "session": KWinSession})

if __name__ == "__main__":
    sys.exit(desktop_tests.main(CASES, WaylandSession))
