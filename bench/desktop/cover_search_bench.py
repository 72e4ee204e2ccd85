#!/usr/bin/python3
"""What a hostile cover search costs Nolta's memory, measured on a private session with a stand-in relay
whose tracks carry no cover and a search on a loopback port:

  deep    one track whose search answer is 16 MiB of "[": Nolta's resident memory before the search, its
          high-water mark and its resident memory once the fetch has logged its line
  covers  TRACKS tracks one after another, each found by the search with a cover of its own of MEGABYTES MB
          (bytes that begin like a PNG file): the resident memory before the first and after the last

    bench/desktop/cover_search_bench.py deep --nolta PATH --tools DIR
    bench/desktop/cover_search_bench.py covers --nolta PATH --tools DIR [--tracks 100] [--megabytes 1]
"""

import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
import music_desktop  # noqa: E402
from desktop_tests import AWAY, Desktop, log_lines, welcomed  # noqa: E402
from hostile_tests import program_with_relay, status_kib  # noqa: E402
from nolta_session import Session, wait_until  # noqa: E402

DEADLINE = 60


def mib(pid, key):
    return status_kib(pid, key) / 1024


def logged(s, count):
    return sum(" Cover für „" in l for l in log_lines(s)) >= count


def settle(s, pid):
    """Nolta's resident memory once it has stopped changing for a second."""
    last = -1.0
    while True:
        now = mib(pid, "VmRSS")
        if abs(now - last) < 1:
            return now
        last = now
        time.sleep(1)


def deep(s, nolta):
    gates = os.path.join(s.dir, "gates")
    deep_answer = b"[" * (16 << 20)
    search = music_desktop.ScriptedSearch(
        lambda path: (200, deep_answer) if path == music_desktop.search_path("Tief") else (404, b""))
    try:
        d = Desktop(s, program_with_relay(s, nolta, music_desktop.gated_relay(["Idle", "Tief"], gates)))
        d.move(AWAY)
        d.start(defaults=welcomed(search.address))
        pid = s.nolta.pid
        wait_until(lambda: logged(s, 1), DEADLINE, "the first track's fetch")
        before = settle(s, pid)
        music_desktop.open_gate(gates, 0)
        wait_until(lambda: logged(s, 2), DEADLINE, "the deep answer's fetch")
        after = settle(s, pid)
        print(f"deep: resident {before:.0f} MiB before, high-water mark {mib(pid, 'VmHWM'):.0f} MiB, "
              f"resident {after:.0f} MiB after")
    finally:
        search.close()


def covers(s, nolta, tracks, megabytes):
    gates = os.path.join(s.dir, "gates")
    titles = ["Idle"] + [f"T{i}" for i in range(tracks)]

    def route(path):
        for title in titles:
            if path == music_desktop.search_path(title):
                return 200, music_desktop.answer_naming(search, f"/covers/{title}/100x100bb.png")
            if path == f"/covers/{title}/600x600bb.png":
                body = b"\x89PNG\r\n\x1a\n" + title.encode()
                return 200, body + b"\0" * (megabytes * 1000 * 1000 - len(body))
        return 404, b""

    search = music_desktop.ScriptedSearch(route)
    try:
        d = Desktop(s, program_with_relay(s, nolta, music_desktop.gated_relay(titles, gates)))
        d.move(AWAY)
        d.start(defaults=welcomed(search.address))
        pid = s.nolta.pid
        wait_until(lambda: logged(s, 1), DEADLINE, "the first track's fetch")
        before = settle(s, pid)
        for track in range(tracks):
            music_desktop.open_gate(gates, track)
            wait_until(lambda: logged(s, track + 2), DEADLINE, f"the fetch of track {track}")
        after = settle(s, pid)
        print(f"covers: {tracks} tracks with a {megabytes} MB cover each: resident {before:.0f} MiB before, "
              f"{after:.0f} MiB after (+{after - before:.0f} MiB)")
    finally:
        search.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["deep", "covers"])
    parser.add_argument("--nolta", required=True)
    parser.add_argument("--tools", required=True)
    parser.add_argument("--tracks", type=int, default=100)
    parser.add_argument("--megabytes", type=int, default=1)
    args = parser.parse_args()
    with Session(tools=args.tools) as s:
        if args.mode == "deep":
            deep(s, args.nolta)
        else:
            covers(s, args.nolta, args.tracks, args.megabytes)
        s.stop_nolta()


if __name__ == "__main__":
    main()
