#!/usr/bin/python3
"""The shelf on a real X11 desktop: files dragged from another program onto the notch land on the shelf
and in ablage.json and are still there after a restart; a tile dragged out hands its file URL to another
program, only to copy or link; a double click opens it with the default application, the menu reveals it
through the file manager on the bus; removing and clearing leave every file as it was.

    shelf_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR]

With NOLTA_DESKTOP_SHOTS naming a folder, the cases leave pictures of the shelf there."""

import hashlib
import json
import os
import re
import subprocess
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_tests import AWAY, DEADLINE, MID_X, ON_NOTCH, SHEET_BODY, Desktop, main  # noqa: E402
from nolta_session import holds_for, wait_until  # noqa: E402

# The shelf sits at the right end of the opened sheet's row: 214 wide, from 4 below the notch, 126 high.
SHELF_RIGHT = MID_X + SHEET_BODY // 2 - 22
SHELF_LEFT = SHELF_RIGHT - 214
TILE_WIDTH = 72
TILE_STRIDE = 74
UUID = re.compile(r"^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$")


class Shelf:
    """The shelf of the opened notch, as the screen and the shelf file show it."""

    def __init__(self, session, desktop):
        self.s = session
        self.d = desktop
        self.top = desktop.nh + 4
        self.file = os.path.join(session.data_home, "Nolta", "ablage.json")

    def centre(self):
        return (SHELF_LEFT + 107, self.top + 63)

    def tile_centre(self, i):
        return (SHELF_LEFT + 6 + i * TILE_STRIDE + TILE_WIDTH // 2, self.top + 16 + 47)

    def picture_shown(self, i):
        """Whether tile `i`'s picture frame holds something light: an icon, not the empty prompt's fill."""
        x0 = SHELF_LEFT + 6 + i * TILE_STRIDE + 14
        lit = 0
        for y in range(self.top + 16 + 12, self.top + 16 + 50, 6):
            words = self.s.probe(f"row {y} {x0} {x0 + 44}").split()
            lit += sum(1 for w in words if max(int(w[k:k + 2], 16) for k in (0, 2, 4)) > 90)
        return lit > 20

    def entries(self):
        try:
            with open(self.file) as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    def urls(self):
        entries = self.entries()
        return [e["url"] for e in entries] if entries is not None else None

    def shot(self, name):
        folder = os.environ.get("NOLTA_DESKTOP_SHOTS")
        if not folder:
            return
        os.makedirs(folder, exist_ok=True)
        whole = self.s.screenshot(os.path.join(self.s.dir, name + "-screen.png"))
        x = MID_X - SHEET_BODY // 2 - 20
        subprocess.run(["convert", whole, "-crop", f"{SHEET_BODY + 40}x{self.d.nh + 190}+{x}+0", "+repage",
                        os.path.join(folder, name + ".png")], check=True, timeout=60)


def file_url(path, folder=False):
    return "file://" + urllib.parse.quote(path) + ("/" if folder else "")


def checksums(paths):
    result = {}
    for path in paths:
        if os.path.isdir(path):
            result[path] = sorted(os.listdir(path))
        else:
            with open(path, "rb") as f:
                result[path] = hashlib.sha256(f.read()).hexdigest()
    return result


def make_files(s, names):
    folder = os.path.join(s.dir, "files")
    os.makedirs(folder, exist_ok=True)
    paths = []
    for name in names:
        path = os.path.join(folder, name)
        if name.endswith("/"):
            path = path.rstrip("/")
            os.makedirs(path)
            with open(os.path.join(path, "inside.txt"), "w") as f:
                f.write("inside\n")
        else:
            with open(path, "w") as f:
                f.write(f"the content of {name}\n" * 20)
        paths.append(path)
    return paths



def open_peer(s, name, *args):
    process = s._spawn(name, [os.path.join(s.tools, "shelf_peer"), *map(str, args)], stdout=subprocess.PIPE)
    line = s.read_line(process, DEADLINE)
    if line != "ready":
        raise RuntimeError(f"{name} did not start: {line!r}")
    return process


def drop_on_shelf(s, shelf, urls):
    """Drags `urls` from another program over the closed notch, which opens, onto the shelf and drops them there
    as a copy; returns when the source says the drop took them."""
    source_at = (120, 620)
    source = open_peer(s, "drag-source", "source", 40, 560, 200, 150, *urls)
    s.pointer("move", *source_at, "down", 1, "glide", *source_at, *ON_NOTCH, 300)
    shelf.d.wait_open("the drag to open the notch")
    s.pointer("glide", *ON_NOTCH, *shelf.centre(), 300)
    s.pointer("up", 1)
    line = s.read_line(source, DEADLINE)
    assert line == "dragged c", f"the drop did not take a copy: {line!r}"


# -- cases ------------------------------------------------------------------------------------------------

def case_shelf_drop_and_restart(s, nolta):
    """Files dragged from another program onto the closed notch open it and land on the shelf, in order and
    exactly as the drag delivered their URLs; the shelf file lists them; a restart shows the same tiles."""
    d = Desktop(s, nolta)
    shelf = Shelf(s, d)
    paths = make_files(s, ["Notiz 1.txt", "Café €.txt", "Projekt/"])
    urls = [file_url(paths[0]), file_url(paths[1]), file_url(paths[2], folder=True)]
    before = checksums(paths)
    d.move(AWAY)
    d.start()

    s.dbus_signal("open")
    d.wait_open()
    wait_until(lambda: holds_for(lambda: not shelf.picture_shown(0), 0.3), DEADLINE, "the empty shelf")
    shelf.shot("shelf-empty")
    s.dbus_signal("close")
    d.wait_closed()

    source_at = (120, 620)
    source = open_peer(s, "drag-source", "source", 40, 560, 200, 150, *urls)
    s.pointer("move", *source_at, "down", 1, "glide", *source_at, *ON_NOTCH, 300)
    d.wait_open("the drag to open the notch")
    s.pointer("glide", *ON_NOTCH, *shelf.centre(), 300)
    # The zone brightens while the drag hovers over the notch.
    wait_until(lambda: s.pixel(*shelf.centre())[0] >= 20, DEADLINE, "the shelf to show the drag over it")
    shelf.shot("shelf-under-drag")
    s.pointer("up", 1)
    line = s.read_line(source, DEADLINE)
    assert line == "dragged c", f"the drop did not take a copy: {line!r}"

    wait_until(lambda: shelf.urls() == urls, DEADLINE, "ablage.json to list the dropped files")
    entries = shelf.entries()
    assert all(UUID.match(e["id"]) for e in entries), entries
    with open(shelf.file) as f:
        written = f.read()
    assert "\\/" in written and "\n" not in written, written
    for i in range(3):
        wait_until(lambda: shelf.picture_shown(i), DEADLINE, f"tile {i}'s picture")
    if os.environ.get("NOLTA_DESKTOP_SHOTS"):
        time.sleep(1.5)  # the entrance settles, for the picture only
    shelf.shot("shelf-after-drop")

    d.move(AWAY)
    d.wait_closed()
    assert s.stop_nolta() == 0
    d.start()
    s.dbus_signal("open")
    d.wait_open()
    for i in range(3):
        wait_until(lambda: shelf.picture_shown(i), DEADLINE, f"tile {i} after the restart")
    with open(shelf.file) as f:
        assert f.read() == written, "loading rewrote the shelf file"
    assert checksums(paths) == before


def case_shelf_out_open_reveal_remove(s, nolta):
    """A tile dragged out gives its URL to a drop target, to copy or link, never to move; a double click
    opens the file with the default application; the menu shows it in the file manager; the remove button
    and the header's clear button empty the shelf. No file is changed."""
    d = Desktop(s, nolta)
    shelf = Shelf(s, d)
    names = [f"Datei {i}.txt" for i in range(1, 9)]
    paths = make_files(s, names)
    urls = [file_url(p) for p in paths]
    before = checksums(paths)
    os.makedirs(os.path.dirname(shelf.file), exist_ok=True)
    with open(shelf.file, "w") as f:
        json.dump([{"id": f"6F1C2D3E-0000-4000-8000-00000000000{i}", "url": u} for i, u in enumerate(urls)], f)

    # The default application for text: a stub that notes what it was asked to open.
    apps = os.path.join(s.dir, "apps")
    os.makedirs(os.path.join(apps, "applications"))
    opened = os.path.join(s.dir, "opened.log")
    stub = os.path.join(apps, "stub-editor")
    with open(stub, "w") as f:
        f.write(f"#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '{opened}'; done\n")
    os.chmod(stub, 0o755)
    with open(os.path.join(apps, "applications", "nolta-stub-editor.desktop"), "w") as f:
        f.write(f"[Desktop Entry]\nType=Application\nName=Stub editor\nExec={stub} %U\nMimeType=text/plain;\n")
    with open(os.path.join(s.config_home, "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\ntext/plain=nolta-stub-editor.desktop\n")
    file_manager = open_peer(s, "file-manager", "file-manager")
    target = open_peer(s, "drop-target", "target", 40, 560, 300, 200)

    d.move(AWAY)
    d.start(env_changes={"XDG_DATA_DIRS": apps + ":/usr/share"})
    d.move(ON_NOTCH)
    d.wait_open()
    for i in range(2):
        wait_until(lambda: shelf.picture_shown(i), DEADLINE, f"tile {i}")

    # Out to the target: the press on the tile starts a drag of its file.
    tile = shelf.tile_centre(0)
    s.pointer("move", *tile, "down", 1, "glide", *tile, 190, 660, 400, "sleep", 200, "up", 1)
    line = s.read_line(target, DEADLINE)
    assert line == f"drop cl|c|{urls[0]}|{paths[0]}", line
    assert shelf.urls() == urls, "the drag-out changed the shelf"

    # A double click opens the file with the stub.
    d.move(ON_NOTCH)
    d.wait_open()
    wait_until(lambda: shelf.picture_shown(0), DEADLINE, "the tiles again")
    s.pointer("move", *tile, "down", 1, "up", 1, "down", 1, "up", 1)
    wait_until(lambda: os.path.exists(opened) and open(opened).read().split("\n")[0] in (urls[0], paths[0]),
               DEADLINE, "the default application to open the file")

    # The context menu's second item reveals the file through the file manager on the bus.
    panels = {w["id"] for w in s.nolta_windows()}
    s.pointer("move", *shelf.tile_centre(1), "down", 3, "up", 3)

    def menu():
        shown = [w for w in s.nolta_windows() if w["mapped"] and w["id"] not in panels]
        return shown[0] if shown else None

    m = wait_until(menu, DEADLINE, "the tile's menu")
    shelf.shot("shelf-context-menu")
    s.pointer("move", m["x"] + m["width"] // 2, m["y"] + int(m["height"] * 0.45), "down", 1, "up", 1)
    assert s.read_line(file_manager, DEADLINE) == f"ShowItems {urls[1]}"
    wait_until(lambda: menu() is None, DEADLINE, "the menu to close")

    # A full shelf scrolls sideways with the wheel, and back.
    d.move(shelf.centre())
    d.wait_open()
    row_y = shelf.top + 16 + 30
    start = wait_until(lambda: holds_for(lambda: True, 0.5) and s.probe(f"row {row_y} {SHELF_LEFT} {SHELF_RIGHT}"),
                       DEADLINE, "the shelf at rest")
    for _ in range(12):
        s.pointer("down", 5, "up", 5)
    wait_until(lambda: s.probe(f"row {row_y} {SHELF_LEFT} {SHELF_RIGHT}") != start, DEADLINE, "the row to scroll")
    shelf.shot("shelf-full-scrolled")
    for _ in range(12):
        s.pointer("down", 4, "up", 4)
    wait_until(lambda: s.probe(f"row {row_y} {SHELF_LEFT} {SHELF_RIGHT}") == start, DEADLINE, "the row to scroll back")

    # The remove button of the hovered second tile takes only its entry.
    x, y = shelf.tile_centre(1)
    s.pointer("move", x, y, "sleep", 400, "move", x + TILE_WIDTH // 2 - 7, y - 47 + 7, "sleep", 300, "down", 1, "up", 1)
    wait_until(lambda: shelf.urls() == [urls[0]] + urls[2:], DEADLINE, "the second entry to go")

    # The header's clear button empties the shelf.
    s.pointer("move", MID_X + SHEET_BODY // 2 - 18 - 26 - 6 - 30, d.nh // 2, "down", 1, "up", 1)
    wait_until(lambda: shelf.urls() == [], DEADLINE, "the shelf to be cleared")
    with open(shelf.file) as f:
        assert f.read() == "[]"
    assert checksums(paths) == before, "the shelf changed a file"
    assert s.nolta_running()


CASES = {
    "shelf_drop_and_restart": (case_shelf_drop_and_restart, {}),
    "shelf_out_open_reveal_remove": (case_shelf_out_open_reveal_remove, {}),
}

if __name__ == "__main__":
    sys.exit(main(CASES))
