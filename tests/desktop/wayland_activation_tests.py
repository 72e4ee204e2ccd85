#!/usr/bin/python3
"""A cover click in the layer-shell mode on headless sway brings a native Wayland player to the front: a GTK
player, one that says CanRaise=false and one whose Raise presents its window. A Raise carries no token, and
sway refuses the token GTK asks for itself, so Nolta asks the compositor for a token for the click and hands
it over in org.freedesktop.Application.Activate; GTK presents its window with it. Exits with 77 (skipped)
where sway cannot start.

    wayland_activation_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR]
    wayland_activation_tests.py player RECORD CAN_RAISE     (the scripted player itself, CAN_RAISE 0 or 1)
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

APP_ID = "de.vexa.NoltaSpieler"  # its bus name, and the desktop entry its MPRIS root names ("…MitRaise" for the other)
TITLE = "Nolta-Spieler"


def app_id(can_raise):
    return APP_ID + ("MitRaise" if can_raise else "")


def track(can_raise):
    return "Nach vorn" + (" mit Raise" if can_raise else "")


def be_player(record, can_raise):
    """A GTK application with a window and an MPRIS player on its own bus connection, whose Raise presents the
    window where it says CanRaise; it writes each activation's platform data to `record`, a line of JSON each."""
    import gi
    gi.require_version("Gtk", "3.0")
    from gi.repository import Gio, GLib, Gtk
    import scripted_mpris

    class Player(Gtk.Application):
        def __init__(self):
            super().__init__(application_id=app_id(can_raise), flags=Gio.ApplicationFlags.FLAGS_NONE)
            self.window = None

        def do_startup(self):
            Gtk.Application.do_startup(self)
            self.window = Gtk.ApplicationWindow(application=self, title=TITLE)
            self.window.add(Gtk.Label(label="Spieler"))
            bus = self.get_dbus_connection()
            scripted_mpris.serve(bus, {"Identity": GLib.Variant("s", TITLE),
                                       "DesktopEntry": GLib.Variant("s", app_id(can_raise)),
                                       "CanRaise": GLib.Variant("b", can_raise)},
                                 scripted_mpris.playing(track(can_raise), "Token"),
                                 lambda method: method == "Raise" and self.window.present())
            Gio.bus_own_name_on_connection(bus, "org.mpris.MediaPlayer2." + app_id(can_raise).split(".")[-1].lower(),
                                           Gio.BusNameOwnerFlags.NONE,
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
    return find(json.loads(sway(s, "-t", "get_tree"))) == TITLE


def case_wayland_player_activation(s, nolta):
    """For a player that cannot raise itself and for one that can, four cover clicks each, each after the other
    window took the focus: each time Nolta hands the player a new token from the compositor, and the player's
    window comes to the front with it."""
    # sway marks a window asking for activation as urgent by default; this brings it to the front.
    sway(s, "focus_on_window_activation focus")
    s.open_wayland_window(TARGET_COLOUR)
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start(WELCOMED)
    wait_until(lambda: any(line.endswith(" Anzeige: Wayland mit Layer-Shell") for line in desktop_tests.log_lines(s)),
               DEADLINE, "the layer-shell mode")
    panel = MusicPanel(d)
    for can_raise in (False, True):
        record = os.path.join(s.dir, f"activations-{int(can_raise)}")
        player = subprocess.Popen([sys.executable, os.path.abspath(__file__), "player", record, str(int(can_raise))],
                                  env={**s.env(), "GDK_BACKEND": "wayland"}, stdout=subprocess.PIPE, text=True)
        try:
            assert player.stdout.readline().split()[:1] == ["ready"], "the player did not start"
            wait_until(lambda: player_focused(s), DEADLINE, "the player's window shown")
            # Nolta knows the player as an application once it has looked for the track's cover.
            known = f"Cover für „{track(can_raise)}“ ({app_id(can_raise)}): keins gefunden"
            wait_until(lambda: any(line.endswith(" " + known) for line in desktop_tests.log_lines(s)), DEADLINE,
                       "the player's track in Nolta")
            tokens = []
            for attempt in range(4):
                sway(s, '[title="wayland-probe"] focus')
                wait_until(lambda: not player_focused(s), DEADLINE, f"the other window focused ({attempt})")
                if not d.is_open():
                    panel.open()
                panel.click(*COVER_CENTRE)
                wait_until(lambda: len(activations(record)) == attempt + 1, DEADLINE,
                           f"the player activated ({can_raise=}, {attempt})")
                data = activations(record)[-1]
                token = data.get("activation-token", "")
                assert token and data.get("desktop-startup-id") == token, data
                tokens.append(token)
                try:
                    wait_until(lambda: player_focused(s), DEADLINE, f"the player's window in front ({attempt})")
                except AssertionError as e:
                    raise AssertionError(f"{e}; sway's views: {views(s)}") from None
            assert len(set(tokens)) == len(tokens), tokens
            print(f"CanRaise={can_raise}: the player came to the front with a token of its own on each of "
                  f"{len(tokens)} clicks")
        finally:
            player.kill()
            player.wait()
        wait_until(lambda: not any(name == TITLE for name, _, _ in views(s)), DEADLINE, "the player's window gone")
    assert s.stop_nolta() == 0


CASES = {
    "wayland_player_activation": (case_wayland_player_activation, {}),
}

if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "player":
        be_player(sys.argv[2], sys.argv[3] == "1")
        sys.exit(0)
    sys.exit(desktop_tests.main(CASES, WaylandSession))
