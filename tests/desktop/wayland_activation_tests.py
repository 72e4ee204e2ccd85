#!/usr/bin/python3
"""A cover click in the layer-shell mode on headless sway brings a native Wayland player to the front: a GTK
player that says CanRaise=false, so Nolta asks the compositor for an activation token and hands it over in
org.freedesktop.Application.Activate; GTK presents its window with it. Exits with 77 (skipped) where sway
cannot start.

    wayland_activation_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR]
    wayland_activation_tests.py player RECORD     (the scripted player itself)
"""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_tests  # noqa: E402
from desktop_tests import AWAY, COVER_CENTRE, DEADLINE, TARGET_COLOUR, WELCOMED, Desktop, MusicPanel  # noqa: E402
from nolta_session import wait_until  # noqa: E402
from wayland_session import WaylandSession  # noqa: E402

APP_ID = "de.vexa.NoltaSpieler"  # its bus name, and the desktop entry its MPRIS root names


def be_player(record):
    """A GTK application with a window and an MPRIS player on its own bus connection that cannot raise
    itself; it writes each activation's platform data to `record`, a line of JSON each."""
    import gi
    gi.require_version("Gtk", "3.0")
    from gi.repository import Gio, GLib, Gtk
    import scripted_mpris

    class Player(Gtk.Application):
        def __init__(self):
            super().__init__(application_id=APP_ID, flags=Gio.ApplicationFlags.FLAGS_NONE)
            self.window = None

        def do_startup(self):
            Gtk.Application.do_startup(self)
            self.window = Gtk.ApplicationWindow(application=self, title="Nolta-Spieler")
            self.window.add(Gtk.Label(label="Spieler"))
            bus = self.get_dbus_connection()
            scripted_mpris.serve(bus, {"Identity": GLib.Variant("s", "Nolta-Spieler"),
                                       "DesktopEntry": GLib.Variant("s", APP_ID), "CanRaise": GLib.Variant("b", False)},
                                 scripted_mpris.playing("Nach vorn", "Token"))
            Gio.bus_own_name_on_connection(bus, "org.mpris.MediaPlayer2.noltaspieler", Gio.BusNameOwnerFlags.NONE,
                                           lambda *_: print("ready", os.getpid(), flush=True), None)

        def do_before_emit(self, platform_data):
            with open(record, "a") as f:
                f.write(json.dumps({key: platform_data.lookup_value(key, None).unpack()
                                    for key in platform_data.keys()}) + "\n")
            Gtk.Application.do_before_emit(self, platform_data)

        def do_activate(self):
            self.window.show_all()
            self.window.present()

    Player().run([])


def activations(record):
    try:
        with open(record) as f:
            return [json.loads(line) for line in f]
    except FileNotFoundError:
        return []


def sway(s, *command):
    return subprocess.run(["swaymsg", *command], env=s.env(), check=True, capture_output=True, text=True,
                          timeout=10).stdout


def views(s):
    """Each view sway shows: its title, whether it has the focus, whether it is urgent."""
    found = []

    def walk(node):
        if node.get("type") in ("con", "floating_con") and not node.get("nodes"):
            found.append((node.get("name"), node.get("focused"), node.get("urgent")))
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            walk(child)
    walk(json.loads(sway(s, "-t", "get_tree")))
    return found


def player_focused(s):
    """Whether the view sway has focused is the player's window (by its title)."""
    def find(node):
        if node.get("focused") and node.get("type") == "con":
            return node.get("name") or ""
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            found = find(child)
            if found is not None:
                return found
        return None
    return find(json.loads(sway(s, "-t", "get_tree"))) == "Nolta-Spieler"


def case_wayland_player_activation(s, nolta):
    """Four cover clicks, each after the other window took the focus: each time Nolta hands the player a new
    token from the compositor, and the player's window comes to the front with it."""
    # sway marks a window asking for activation as urgent by default; this brings it to the front.
    sway(s, "focus_on_window_activation focus")
    s.open_wayland_window(TARGET_COLOUR)
    record = os.path.join(s.dir, "activations")
    player = subprocess.Popen([sys.executable, os.path.abspath(__file__), "player", record],
                              env={**s.env(), "GDK_BACKEND": "wayland"}, stdout=subprocess.PIPE, text=True)
    try:
        assert player.stdout.readline().split()[:1] == ["ready"], "the player did not start"
        wait_until(lambda: player_focused(s), DEADLINE, "the player's window shown")
        started = len(activations(record))  # its own start's activation
        d = Desktop(s, nolta)
        d.move(AWAY)
        d.start(WELCOMED)
        wait_until(lambda: any(line.endswith(" Anzeige: Wayland mit Layer-Shell") for line in desktop_tests.log_lines(s)),
                   DEADLINE, "the layer-shell mode")
        panel = MusicPanel(d)
        tokens = []
        for attempt in range(4):
            sway(s, '[title="wayland-probe"] focus')
            wait_until(lambda: not player_focused(s), DEADLINE,
                       f"the other window focused ({attempt})")
            if not d.is_open():
                panel.open()
            panel.click(*COVER_CENTRE)
            wait_until(lambda: len(activations(record)) == started + attempt + 1, DEADLINE,
                       f"the player activated ({attempt})")
            data = activations(record)[-1]
            token = data.get("activation-token", "")
            assert token and data.get("desktop-startup-id") == token, data
            tokens.append(token)
            try:
                wait_until(lambda: player_focused(s), DEADLINE, f"the player's window in front ({attempt})")
            except AssertionError as e:
                raise AssertionError(f"{e}; sway's views: {views(s)}") from None
        assert len(set(tokens)) == len(tokens), tokens
        print(f"the player came to the front with a token of its own on each of {len(tokens)} clicks")
        assert s.stop_nolta() == 0
    finally:
        player.kill()
        player.wait()


CASES = {
    "wayland_player_activation": (case_wayland_player_activation, {}),
}

if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "player":
        be_player(sys.argv[2])
        sys.exit(0)
    sys.exit(desktop_tests.main(CASES, WaylandSession))
