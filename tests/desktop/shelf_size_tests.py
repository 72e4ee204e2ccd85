#!/usr/bin/python3
"""A long shelf on a real X11 desktop: however many entries the shelf file holds, Nolta starts, opens its
notch and scrolls its shelf as it does with a few, making only the tiles near the view, and each tile at the
far end shows its picture once scrolled to. Each case starts its own virtual session (see desktop_tests.py)
and prints what it measured.

    shelf_size_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR]
"""

import json
import os
import struct
import sys
import time
import uuid
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_tests  # noqa: E402
from desktop_tests import AWAY, DEADLINE, Desktop  # noqa: E402
from hostile_tests import status_kib  # noqa: E402
from nolta_session import wait_until  # noqa: E402
from shelf_tests import SHELF_LEFT, SHELF_RIGHT, TILE_STRIDE, TILE_WIDTH, Shelf, file_url  # noqa: E402

# A shelf of any length keeps Nolta well below this, pictures of a thousand tiles included.
RSS_CEILING_MIB = 400
# The row's wheel step: half a tile's stride a notch of the wheel.
WHEEL_STEP = TILE_STRIDE / 2
ROW_MARGIN = 6
PICTURE_INSET = (TILE_WIDTH - 44) // 2


RED = (0xE0, 0x20, 0x20)


def red_png(size=64):
    """A PNG picture of one red square."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(RED) * size for _ in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def write_shelf(s, count, red):
    """`count` files, each an entry of the shelf file, in order: empty text files, and a red picture at
    position `red`, which shows where the row has got to; their paths."""
    folder = os.path.join(s.dir, "files")
    os.makedirs(folder, exist_ok=True)
    paths = [os.path.join(folder, f"Datei {i:06d}" + (".png" if i == red else ".txt")) for i in range(count)]
    for i, path in enumerate(paths):
        with open(path, "wb") as f:
            if i == red:
                f.write(red_png())
    file = os.path.join(s.data_home, "Nolta", "ablage.json")
    os.makedirs(os.path.dirname(file), exist_ok=True)
    with open(file, "w") as f:
        json.dump([{"id": str(uuid.uuid4()).upper(), "url": file_url(p)} for p in paths], f, separators=(",", ":"))
    return paths


def picture_at(s, shelf, left):
    """Whether the tile whose left edge is at `left` on the screen shows a picture: its frame holds
    something light, not the stand-in's faint fill."""
    x0 = left + PICTURE_INSET
    lit = 0
    for y in range(shelf.top + 16 + 12, shelf.top + 16 + 50, 6):
        words = s.probe(f"row {y} {x0} {x0 + 44}").split()
        lit += sum(1 for w in words if max(int(w[k:k + 2], 16) for k in (0, 2, 4)) > 90)
    return lit > 20


def red_at(s, shelf, left):
    """Whether the tile whose left edge is at `left` on the screen shows the red picture."""
    r, g, b = s.pixel(left + TILE_WIDTH // 2, shelf.top + 16 + 8 + 22)
    return r > 150 and g < 90 and b < 90


def rss_mib(s):
    return status_kib(s.nolta.pid, "VmRSS") // 1024


def turn_wheel(s, shelf, notches):
    """The wheel turned on the shelf: forwards (the row moves to its end) for positive `notches`."""
    button = 5 if notches > 0 else 4
    s.pointer("move", *shelf.centre(), *(["down", button, "up", button] * abs(notches)))


def notches_to_the_end(count):
    row_width = 2 * ROW_MARGIN + count * TILE_STRIDE - (TILE_STRIDE - TILE_WIDTH)
    return int((row_width - (SHELF_RIGHT - SHELF_LEFT)) / WHEEL_STEP) + 20


def open_and_scroll(s, d, shelf, count):
    """Opens the notch, sees the first tiles' pictures (scrolled back to the start, as a notch opened again
    soon after closing keeps its row where it was), scrolls to the far end and sees the last tiles' pictures
    there, the red one last; the seconds the first and the last picture took."""
    last_left = SHELF_RIGHT - ROW_MARGIN - TILE_WIDTH
    asked = time.monotonic()
    s.dbus_signal("open")
    d.wait_open()
    wait_until(lambda: picture_at(s, shelf, SHELF_LEFT + ROW_MARGIN + TILE_STRIDE), DEADLINE, "a tile's picture")
    opened = time.monotonic() - asked
    turn_wheel(s, shelf, -notches_to_the_end(count))
    wait_until(lambda: not red_at(s, shelf, last_left), DEADLINE, "the row back at its start")
    for i in range(3):
        wait_until(lambda: shelf.picture_shown(i), DEADLINE, f"tile {i}'s picture")
    turn_wheel(s, shelf, notches_to_the_end(count))
    scrolled = time.monotonic()
    wait_until(lambda: red_at(s, shelf, last_left), DEADLINE, "the last tile's picture at the far end")
    shown = time.monotonic() - scrolled
    for i in (1, 2):
        wait_until(lambda: picture_at(s, shelf, last_left - i * TILE_STRIDE), DEADLINE,
                   f"the picture of the tile {i} before the last")
    return opened, shown


def case_shelf_of_a_thousand(s, nolta):
    """A shelf file of 1000 entries: the notch opens with the first tiles' pictures, the row scrolls to its far
    end, where the last tile shows its picture; closed and opened again, three times, within the memory a
    short shelf takes."""
    count = 1000
    d = Desktop(s, nolta)
    shelf = Shelf(s, d)
    write_shelf(s, count, red=count - 1)
    d.move(AWAY)
    started = time.monotonic()
    d.start()
    print(f"closed notch {time.monotonic() - started:.2f} s after the start, {rss_mib(s)} MiB resident")
    for attempt in range(3):
        opened, shown = open_and_scroll(s, d, shelf, count)
        rss = rss_mib(s)
        print(f"opening {attempt + 1}: first picture {opened:.2f} s after the request, the last one "
              f"{shown:.2f} s after the last wheel step, {rss} MiB resident")
        assert rss < RSS_CEILING_MIB, f"{rss} MiB"
        d.move(AWAY)
        s.dbus_signal("close")  # opened on request, it stays open until asked to close
        d.wait_closed()
    assert s.stop_nolta() == 0


def case_shelf_of_a_hundred_thousand(s, nolta):
    """A shelf file of 100 000 entries (about 10 MB): Nolta starts nearly as quickly as without a shelf, the
    notch opens with the first tiles' pictures and scrolls, three times, and SIGTERM ends Nolta at once."""
    count = 100_000
    d = Desktop(s, nolta)
    shelf = Shelf(s, d)
    d.move(AWAY)
    started = time.monotonic()
    d.start()
    bare = time.monotonic() - started
    assert s.stop_nolta() == 0

    notches = 100
    red = int(notches * WHEEL_STEP // TILE_STRIDE)  # the first tile in view after them
    write_shelf(s, count, red)
    started = time.monotonic()
    d.start()
    took = time.monotonic() - started
    print(f"closed notch {took:.2f} s after the start ({bare:.2f} s without a shelf), {rss_mib(s)} MiB resident")
    assert took < bare + 5, f"{took:.1f} s"
    for attempt in range(3):
        asked = time.monotonic()
        s.dbus_signal("open")
        d.wait_open()
        wait_until(lambda: picture_at(s, shelf, SHELF_LEFT + ROW_MARGIN + TILE_STRIDE), DEADLINE,
                   "a tile's picture")
        opened = time.monotonic() - asked
        turn_wheel(s, shelf, -2 * notches)  # to the start, where a notch opened soon again may not be
        turn_wheel(s, shelf, notches)
        wait_until(lambda: red_at(s, shelf, SHELF_LEFT + ROW_MARGIN), DEADLINE, f"tile {red}'s picture in view")
        rss = rss_mib(s)
        print(f"opening {attempt + 1}: first picture {opened:.2f} s after the request, {rss} MiB resident")
        assert rss < RSS_CEILING_MIB, f"{rss} MiB"
        d.move(AWAY)
        s.dbus_signal("close")  # opened on request, it stays open until asked to close
        d.wait_closed()
    asked = time.monotonic()
    assert s.stop_nolta(timeout=DEADLINE) == 0
    print(f"ended {time.monotonic() - asked:.2f} s after SIGTERM")


CASES = {
    "shelf_of_a_thousand": (case_shelf_of_a_thousand, {}),
    "shelf_of_a_hundred_thousand": (case_shelf_of_a_hundred_thousand, {}),
}

if __name__ == "__main__":
    sys.exit(desktop_tests.main(CASES))
