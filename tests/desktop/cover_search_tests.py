#!/usr/bin/python3
"""Nolta against a cover search that answers with what no search should: each case starts its own virtual
session (see desktop_tests.py) with a stand-in relay whose tracks carry no cover.

    cover_search_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR]
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import desktop_tests  # noqa: E402
import music_desktop  # noqa: E402
from desktop_tests import AWAY, DEADLINE, Desktop, log_lines, welcomed  # noqa: E402
from hostile_tests import program_with_relay, status_kib  # noqa: E402
from nolta_session import holds_for, wait_until  # noqa: E402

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


CASES = {
    "hostile_cover_search": (case_hostile_cover_search, {}),
}

if __name__ == "__main__":
    sys.exit(desktop_tests.main(CASES))
