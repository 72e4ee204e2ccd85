#!/usr/bin/python3
"""The shelf against the files a user's disk gives it: a shelf file far larger than any shelf starts Nolta
as quickly as none and is moved aside once, unread; a drop while the disk is full is logged, and written
once there is room again, at the latest when Nolta quits. Each case starts its own virtual session (see
desktop_tests.py).

    shelf_limits_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR]
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_tests  # noqa: E402
from desktop_tests import AWAY, DEADLINE, Desktop  # noqa: E402
from hostile_tests import status_kib  # noqa: E402
from nolta_session import holds_for, wait_until  # noqa: E402
from shelf_tests import Shelf, drop_on_shelf, file_url, make_files  # noqa: E402

# A start with a file of this size read whole took 3 GB and 6 s; without it Nolta stays far below both.
HUGE_FILE_BYTES = 500 * 1024 * 1024
START_CEILING_SECONDS = 10
START_CEILING_MIB = 400


def log_lines(s):
    try:
        with open(os.path.join(s.state_home, "Nolta", "Nolta.log"), encoding="utf-8") as f:
            return [line.rstrip("\n").split(" ", 1)[1] for line in f if " " in line]
    except OSError:
        return []


def case_shelf_file_too_large(s, nolta):
    """500 MB of a corrupt shelf file (a "[" and zeros, sparse): the closed notch shows within a few seconds,
    the memory stays low, and the file is renamed to ablage.json.unreadable, not copied. The next start finds
    no file and sets nothing aside."""
    shelf = Shelf(s, Desktop(s, nolta))
    os.makedirs(os.path.dirname(shelf.file))
    with open(shelf.file, "wb") as f:
        f.write(b"[")
        f.truncate(HUGE_FILE_BYTES)
    inode = os.stat(shelf.file).st_ino
    kept = shelf.file + ".unreadable"

    d = shelf.d
    d.move(AWAY)
    asked = time.monotonic()
    d.start()
    took = time.monotonic() - asked
    peak = status_kib(s.nolta.pid, "VmHWM") // 1024
    print(f"closed notch {took:.2f} s after the start, resident high-water mark {peak} MiB")
    assert took < START_CEILING_SECONDS, f"{took:.1f} s"
    assert peak < START_CEILING_MIB, f"{peak} MiB"
    assert not os.path.exists(shelf.file)
    assert os.stat(kept).st_ino == inode and os.stat(kept).st_size == HUGE_FILE_BYTES
    wait_until(lambda: "Ablage: Datei zu groß, beiseitegelegt als ablage.json.unreadable" in log_lines(s),
               DEADLINE, "the log to name the file set aside")
    s.dbus_signal("open")
    d.wait_open()
    assert holds_for(lambda: not shelf.picture_shown(0), 0.3), "a tile on the shelf"
    assert s.stop_nolta() == 0

    d.start()
    assert s.stop_nolta() == 0
    assert sorted(os.listdir(os.path.dirname(shelf.file))) == ["ablage.json.unreadable"]
    assert [line for line in log_lines(s) if line.startswith("Ablage: ")] == [
        "Ablage: Datei zu groß, beiseitegelegt als ablage.json.unreadable"]


def fill(folder):
    """Writes a file into `folder` until its file system is full; the file's path."""
    filler = os.path.join(folder, "filler")
    with open(filler, "wb", buffering=0) as f:
        try:
            while True:
                f.write(b"\0" * 4096)
        except OSError:
            pass
    return filler


def case_shelf_drop_on_full_disk(s, nolta):
    """The data folder on a 64 KiB tmpfs, filled up: a file dropped on the shelf shows its tile, the failed
    save is logged once with its reason, and after the disk has room again and Nolta quit, a restart shows
    the entry and the shelf file lists it."""
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", s.data_home], check=True, timeout=30)
    try:
        d = Desktop(s, nolta)
        shelf = Shelf(s, d)
        paths = make_files(s, ["Bericht.txt"])
        urls = [file_url(paths[0])]
        d.move(AWAY)
        d.start()
        filler = fill(s.data_home)

        drop_on_shelf(s, shelf, urls)
        wait_until(lambda: shelf.picture_shown(0), DEADLINE, "the dropped file's tile")
        failed = "Ablage: Speichern fehlgeschlagen: No space left on device"
        wait_until(lambda: failed in log_lines(s), DEADLINE, "the failed save in the log")
        assert shelf.urls() is None, "a shelf file on a full disk"

        os.remove(filler)
        d.move(AWAY)
        d.wait_closed()
        assert s.stop_nolta() == 0
        assert shelf.urls() == urls, "the entry not written at quit"
        assert [line for line in log_lines(s) if line.startswith("Ablage: ")] == [failed]

        d.start()
        s.dbus_signal("open")
        d.wait_open()
        wait_until(lambda: shelf.picture_shown(0), DEADLINE, "the tile after the restart")
        assert s.stop_nolta() == 0
    finally:
        # Lazily: a Nolta still running after a failure keeps its files until the session ends it.
        subprocess.run(["umount", "-l", s.data_home], check=False, timeout=30)


CASES = {
    "shelf_file_too_large": (case_shelf_file_too_large, {}),
    "shelf_drop_on_full_disk": (case_shelf_drop_on_full_disk, {}),
}

if __name__ == "__main__":
    if "shelf_drop_on_full_disk" in sys.argv and os.geteuid() != 0:
        print("shelf_drop_on_full_disk: skipped: mounting a tmpfs needs root")
        sys.exit(desktop_tests.SKIPPED)
    sys.exit(desktop_tests.main(CASES))
