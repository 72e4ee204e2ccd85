#!/usr/bin/python3
"""Leaving the open notch, on X11 and through XWayland: the time from the pointer's move away from the
opened sheet to the closed notch on the screen, in the desktop tests' X session (Xvfb) and in their Wayland
session (headless sway, the pointer leaving onto a native window). The screen is read as the tests read it
(an X image; grim under sway), so each figure includes one reading's cost, which is given beside it.

    bench/desktop/wayland_bench.py --build BUILD_DIR [--runs N]
"""

import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
from desktop_tests import AWAY, ON_NOTCH, TARGET_COLOUR, Desktop  # noqa: E402
from nolta_session import Session, wait_until  # noqa: E402
from wayland_session import WaylandSession  # noqa: E402


def leave_to_closed(session_class, build, runs):
    session = session_class(os.path.join(build, "tests", "desktop"))
    session.start()
    try:
        if session_class is WaylandSession:
            session.open_wayland_window(TARGET_COLOUR)
        d = Desktop(session, os.path.join(build, "bin", "nolta"))
        d.move(AWAY)
        d.start()
        times = []
        for _ in range(runs):
            d.move(ON_NOTCH)
            d.wait_open()
            time.sleep(0.3)  # the sheet at rest
            left = time.monotonic()
            d.move(AWAY)
            wait_until(d.is_closed, 20, "the notch to close", interval=0.002)
            times.append(time.monotonic() - left)
            wait_until(lambda: len(d.closed_notch_windows()) == 2, 20, "the notch window to shrink")
        readings = []
        for _ in range(20):
            started = time.monotonic()
            d.is_closed()
            readings.append(time.monotonic() - started)
        return times, statistics.median(readings)
    finally:
        session.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(HERE, "..", "..", "build"))
    parser.add_argument("--runs", type=int, default=10)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    for name, session_class in (("X11 (Xvfb)", Session), ("XWayland (headless sway)", WaylandSession)):
        times, reading = leave_to_closed(session_class, build, args.runs)
        print(f"{name:26} leave to closed: median {statistics.median(times) * 1000:4.0f} ms, "
              f"min {min(times) * 1000:4.0f}, max {max(times) * 1000:4.0f} ({len(times)} runs); "
              f"one reading of the screen {reading * 1000:.0f} ms")


if __name__ == "__main__":
    main()
