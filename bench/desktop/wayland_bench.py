#!/usr/bin/python3
"""Leaving the open notch, on X11, through XWayland and with Nolta's own layer-shell surfaces: the time from
the pointer's move away from the opened sheet to the closed notch on the screen, in the desktop tests' X
session (Xvfb) and in their Wayland session (headless sway, the pointer leaving onto a native window). The
screen is read as the tests read it (an X image; grim under sway), so each figure includes one reading's
cost, which is given beside it. Also Nolta's processor time while idle (10 s) and per opening and closing,
and its resident memory once started.

    bench/desktop/wayland_bench.py --build BUILD_DIR [--runs N]
"""

import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
from desktop_tests import AWAY, ON_NOTCH, TARGET_COLOUR, WELCOMED, Desktop  # noqa: E402
from nolta_session import Session, wait_until  # noqa: E402
from wayland_session import WaylandSession  # noqa: E402


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def leave_to_closed(session_class, settings, build, runs):
    session = session_class(os.path.join(build, "tests", "desktop"))
    session.start()
    try:
        native = session_class is WaylandSession and "xwayland" not in settings
        if session_class is WaylandSession:
            session.open_wayland_window(TARGET_COLOUR)
        d = Desktop(session, os.path.join(build, "bin", "nolta"))
        d.move(AWAY)
        d.start(settings)
        time.sleep(3)  # started up
        pid = session.nolta.pid
        resident = resident_mib(pid)
        before = cpu_seconds(pid)
        time.sleep(10)
        idle = cpu_seconds(pid) - before
        times = []
        before = cpu_seconds(pid)
        for _ in range(runs):
            d.move(ON_NOTCH)
            d.wait_open()
            time.sleep(0.3)  # the sheet at rest
            left = time.monotonic()
            d.move(AWAY)
            wait_until(d.is_closed, 20, "the notch to close", interval=0.002)
            times.append(time.monotonic() - left)
            if native:
                time.sleep(1.0)  # the sheet at rest: no X windows to watch
            else:
                wait_until(lambda: len(d.closed_notch_windows()) == 2, 20, "the notch window to shrink")
        cycle = (cpu_seconds(pid) - before) / runs
        readings = []
        for _ in range(20):
            started = time.monotonic()
            d.is_closed()
            readings.append(time.monotonic() - started)
        return times, statistics.median(readings), idle, cycle, resident
    finally:
        session.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(HERE, "..", "..", "build"))
    parser.add_argument("--runs", type=int, default=10)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    for name, session_class, settings in (("X11 (Xvfb)", Session, WELCOMED),
                                          ("XWayland (headless sway)", WaylandSession, WELCOMED + "displaySystem=xwayland\n"),
                                          ("layer shell (headless sway)", WaylandSession, WELCOMED)):
        times, reading, idle, cycle, resident = leave_to_closed(session_class, settings, build, args.runs)
        print(f"{name:28} leave to closed: median {statistics.median(times) * 1000:4.0f} ms, "
              f"min {min(times) * 1000:4.0f}, max {max(times) * 1000:4.0f} ({len(times)} runs); "
              f"one reading of the screen {reading * 1000:.0f} ms; processor idle {idle:.2f} s in 10 s, "
              f"per opening and closing {cycle:.2f} s (sheet at rest and screen readings included); "
              f"resident 3 s after the start {resident:.0f} MiB")


if __name__ == "__main__":
    main()
