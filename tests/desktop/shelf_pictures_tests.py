#!/usr/bin/python3
"""Pictures on the shelf as people drop them: a PNG stored with a palette shows its own colour, and a video
shows the frame the desktop's thumbnailer makes of it, which lands in the thumbnail cache that file managers
share; after a restart both come back.

    shelf_pictures_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR]
"""

import hashlib
import os
import shutil
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_tests  # noqa: E402
from desktop_tests import AWAY, DEADLINE, Desktop, is_near  # noqa: E402
from nolta_session import wait_until  # noqa: E402
from shelf_tests import SHELF_LEFT, TILE_STRIDE, Shelf, drop_on_shelf, file_url  # noqa: E402

GREEN = (0x20, 0xA0, 0x40)
RED = (0xFF, 0x00, 0x00)


def png_texts(path):
    """The text chunks of a PNG file, plain or compressed, as a dict."""
    with open(path, "rb") as f:
        data = f.read()
    texts, at = {}, 8
    while at + 8 <= len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"tEXt":
            key, value = (body.split(b"\0", 1) + [b""])[:2]
            texts[key.decode()] = value.decode("latin-1")
        elif kind == b"zTXt":
            key, rest = (body.split(b"\0", 1) + [b""])[:2]
            texts[key.decode()] = zlib.decompress(rest[1:]).decode("latin-1")
        at += 12 + length
    return texts


def tile_colour(s, shelf, i):
    """The colour in the middle of tile `i`'s picture."""
    return s.pixel(SHELF_LEFT + 6 + i * TILE_STRIDE + 36, shelf.top + 16 + 30)


def case_dropped_pictures(s, nolta):
    """A palette PNG and a video dropped on the shelf show their own pictures, the video's thumbnail lands in
    the shared cache with its URI and time, and two restarts show both again."""
    assert shutil.which("ffmpegthumbnailer"), "ffmpegthumbnailer (scripts/bootstrap installs it)"
    folder = os.path.join(s.dir, "files")
    os.makedirs(folder)
    png = os.path.join(folder, "palette.png")
    video = os.path.join(folder, "clip.mp4")
    subprocess.run(["convert", "-size", "300x200", "xc:#20a040", "PNG8:" + png], check=True, timeout=60)
    assert b"PLTE" in open(png, "rb").read(), "the picture has no palette"
    subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "color=c=red:s=320x240:d=2", "-pix_fmt",
                    "yuv420p", video], check=True, timeout=120)
    urls = [file_url(png), file_url(video)]

    d = Desktop(s, nolta)
    shelf = Shelf(s, d)
    d.move(AWAY)
    d.start()
    drop_on_shelf(s, shelf, urls)
    dropped = time.monotonic()
    wait_until(lambda: is_near(tile_colour(s, shelf, 0), GREEN, 24), DEADLINE, "the palette picture's own colour")
    wait_until(lambda: is_near(tile_colour(s, shelf, 1), RED, 40), DEADLINE, "the video's frame")
    print(f"both pictures shown {time.monotonic() - dropped:.2f} s after the drop")

    cache = os.path.join(s.home, ".cache", "thumbnails")
    name = hashlib.md5(urls[1].encode()).hexdigest() + ".png"
    cached = [os.path.join(cache, size, name) for size in ("normal", "large")
              if os.path.exists(os.path.join(cache, size, name))]
    assert cached, f"no thumbnail of the video in {cache}: {list(os.walk(cache))}"
    texts = png_texts(cached[0])
    assert texts.get("Thumb::URI") == urls[1], texts
    assert texts.get("Thumb::MTime") == str(int(os.stat(video).st_mtime)), texts

    for start in range(2):
        s.dbus_signal("close")
        d.wait_closed()
        assert s.stop_nolta() == 0
        d.start()
        s.dbus_signal("open")
        d.wait_open(f"restart {start + 1}: the notch to open")
        wait_until(lambda: is_near(tile_colour(s, shelf, 0), GREEN, 24), DEADLINE,
                   f"restart {start + 1}: the palette picture")
        wait_until(lambda: is_near(tile_colour(s, shelf, 1), RED, 40), DEADLINE, f"restart {start + 1}: the video's frame")
    assert s.stop_nolta() == 0


CASES = {
    "dropped_pictures": (case_dropped_pictures, {}),
}

if __name__ == "__main__":
    sys.exit(desktop_tests.main(CASES))
