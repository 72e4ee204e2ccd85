#!/usr/bin/python3
"""Nolta against a cover search that answers with what no search should, and against players that stop
answering while it asks them for a cover's address: each case starts its own virtual session (see
desktop_tests.py) with a stand-in relay whose tracks carry no cover.

    cover_search_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR]
    cover_search_tests.py player NAME DESKTOP_ENTRY     (a scripted MPRIS player)
"""

import os
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import desktop_tests  # noqa: E402
import music_desktop  # noqa: E402
from desktop_tests import AWAY, DEADLINE, Desktop, log_lines, welcomed  # noqa: E402
from hostile_tests import program_with_relay, status_kib  # noqa: E402
from nolta_session import holds_for, wait_until  # noqa: E402

# The lookup's time limit as the program writes it (MprisApplications::addressDeadline).
ADDRESS_DEADLINE_LINE = "Cover-Adresse von com.spotify.client: die Player antworten nicht binnen 3 s"

# Reading 16 MiB of "[" without bounds took Nolta past 1 GiB; bounded, it stays near where it started.
DEEP_CEILING_MIB = 400


def case_hostile_cover_search(s, nolta):
    """A search answer of 16 MiB of "[" finds no cover and leaves the memory bounded; a "cover" that is an
    HTML page is no cover either: logged as none found, not kept, asked for again when the track comes back."""
    gates = os.path.join(s.dir, "gates")
    page = b"<!doctype html><html><body><p>Bitte anmelden</p></body></html>"

    def route(path):
        if path == music_desktop.search_path("Tief"):
            return 200, b"[" * (16 << 20)
        if path == music_desktop.search_path("Seite"):
            return 200, music_desktop.answer_naming(search, "/covers/seite/100x100bb.png")
        if path == "/covers/seite/600x600bb.png":
            return 200, page
        return 404, b"not here"

    search = music_desktop.ScriptedSearch(route)
    try:
        relay = music_desktop.gated_relay(["Tief", "Seite", "Zwischen", "Seite"], gates)
        d = Desktop(s, program_with_relay(s, nolta, relay))
        d.move(AWAY)
        d.start(defaults=welcomed(search.address))
        pid = s.nolta.pid

        def logged(line, count=1):
            return sum(l.endswith(" " + line) for l in log_lines(s)) >= count

        wait_until(lambda: logged("Cover für „Tief“ (?): keins gefunden"), DEADLINE, "the deep answer's log line")
        high = status_kib(pid, "VmHWM") // 1024
        print(f"resident high-water mark after the deep answer: {high} MiB")
        assert high < DEEP_CEILING_MIB, f"{high} MiB"

        music_desktop.open_gate(gates, 0)
        wait_until(lambda: logged("Cover für „Seite“ (?): keins gefunden"), DEADLINE, "the page's log line")
        music_desktop.open_gate(gates, 1)
        wait_until(lambda: logged("Cover für „Zwischen“ (?): keins gefunden"), DEADLINE, "the track in between")
        music_desktop.open_gate(gates, 2)
        wait_until(lambda: logged("Cover für „Seite“ (?): keins gefunden", 2), DEADLINE, "the page's second log line")
        assert search.asked("/covers/seite/") == ["/covers/seite/600x600bb.png"] * 2, search.requests
        assert not any("aus iTunes-Suche" in l for l in log_lines(s)), log_lines(s)

        s.dbus_signal("open")
        d.wait_open("the notch to open")
        panel = desktop_tests.MusicPanel(d)
        # Beside the note symbol in the middle of the placeholder square.
        beside = (10, desktop_tests.COVER_CENTRE[1])
        assert holds_for(lambda: desktop_tests.is_near(panel.colour(*beside), desktop_tests.PLACEHOLDER_GREY, 6), 1.0), \
            panel.colour(*beside)
        assert s.stop_nolta() == 0
    finally:
        search.close()


def be_player(name, desktop_entry):
    """An MPRIS player that plays a track without a cover address; prints its pid once it owns its name."""
    import scripted_mpris
    from gi.repository import Gio, GLib

    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    scripted_mpris.serve(bus, {"Identity": GLib.Variant("s", name), "DesktopEntry": GLib.Variant("s", desktop_entry),
                               "CanRaise": GLib.Variant("b", False)}, scripted_mpris.playing("Eins"))
    Gio.bus_own_name_on_connection(bus, "org.mpris.MediaPlayer2." + name, Gio.BusNameOwnerFlags.NONE,
                                   lambda *_: print(os.getpid(), flush=True), None)
    GLib.MainLoop().run()


def root_reads(monitor_log, name):
    """How many reads of the root interface went to `name`, as dbus-monitor wrote them."""
    with open(monitor_log) as f:
        lines = f.read().splitlines()
    return sum(1 for at, line in enumerate(lines)
               if "member=GetAll" in line and f"destination={name} " in line + " "
               and at + 1 < len(lines) and lines[at + 1].strip() == 'string "org.mpris.MediaPlayer2"')


def case_hung_player(s, nolta, stopped_before_start):
    """A player that owns its name and answers nothing keeps the cover lookup for Spotify waiting: after 3 s
    the lookup gives up with its log line and the search goes on; meanwhile the notch opens and closes. The
    hung player is either stopped before Nolta starts (so Nolta never read it) or once Nolta has read it."""
    gates = os.path.join(s.dir, "gates")
    titles = ["Eins", "Zwei", "Drei"]
    search = music_desktop.ScriptedSearch(lambda path: (404, b"not here"))
    monitor_log = os.path.join(s.dir, "monitor.log")
    processes = []
    try:
        def player(name, entry):
            process = subprocess.Popen([sys.executable, os.path.abspath(__file__), "player", name, entry],
                                       env=s.env(), stdout=subprocess.PIPE, text=True)
            processes.append(process)
            return int(process.stdout.readline())
        spotify = player("spotify", "spotify")
        hung = player("haengt", "haengt")
        monitor = subprocess.Popen(
            ["dbus-monitor", "--session",
             "type='method_call',interface='org.freedesktop.DBus.Properties',member='GetAll'"],
            env=s.env(), stdout=open(monitor_log, "w"), stderr=subprocess.DEVNULL)
        processes.append(monitor)
        if stopped_before_start:
            os.kill(hung, signal.SIGSTOP)

        # A first track whose lookup ends before the timed ones: by then Nolta has read both players.
        first = "Vorab"
        relay = music_desktop.gated_relay([first] + titles, gates, pid=spotify)
        d = Desktop(s, program_with_relay(s, nolta, relay))
        d.move(AWAY)
        d.start(defaults=welcomed(search.address))

        def logged(line):
            return sum(l.endswith(" " + line) for l in log_lines(s))

        wait_until(lambda: logged(f"Cover für „{first}“ (com.spotify.client): keins gefunden") == 1, DEADLINE,
                   "the first track's lookup and search")
        if not stopped_before_start:
            os.kill(hung, signal.SIGSTOP)

        for index, title in enumerate(titles):
            reads = root_reads(monitor_log, "org.mpris.MediaPlayer2.haengt")
            timeouts = logged(ADDRESS_DEADLINE_LINE)
            music_desktop.open_gate(gates, index)
            wait_until(lambda: root_reads(monitor_log, "org.mpris.MediaPlayer2.haengt") > reads, DEADLINE,
                       f"the lookup for „{title}“ asking the hung player")
            asked = time.monotonic()
            s.dbus_signal("open")
            d.wait_open(f"the notch to open while the lookup for „{title}“ waits")
            opened = time.monotonic() - asked
            assert logged(ADDRESS_DEADLINE_LINE) == timeouts, "the lookup ended before the notch opened"
            wait_until(lambda: logged(ADDRESS_DEADLINE_LINE) == timeouts + 1, DEADLINE, f"the time-out line ({title})")
            waited = time.monotonic() - asked
            print(f"„{title}“: notch open after {opened:.2f} s, time-out line after {waited:.2f} s")
            wait_until(lambda: logged(f"Cover für „{title}“ (com.spotify.client): keins gefunden") == 1, DEADLINE,
                       f"the search after the lookup ({title})")
            s.dbus_signal("close")
            d.wait_closed()
        titles = [first] + titles
        assert search.asked("/search?") == [music_desktop.search_path(t) for t in titles], search.requests
        os.kill(hung, signal.SIGCONT)
        assert s.stop_nolta() == 0
    finally:
        search.close()
        for process in processes:
            try:
                os.kill(process.pid, signal.SIGCONT)
            except ProcessLookupError:
                pass
            process.kill()
            process.wait()


CASES = {
    "hostile_cover_search": (case_hostile_cover_search, {}),
    "hung_player_from_the_start": (lambda s, nolta: case_hung_player(s, nolta, True), {}),
    "hung_player_once_read": (lambda s, nolta: case_hung_player(s, nolta, False), {}),
}

if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "player":
        be_player(sys.argv[2], sys.argv[3])
        sys.exit(0)
    sys.exit(desktop_tests.main(CASES))
