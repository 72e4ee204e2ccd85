#!/usr/bin/python3
"""Plugging and unplugging the notch's screen: 50 removals and returns of the chosen screen in a row on X11
(a RandR 1.5 monitor of Xvfb deleted and set again) and, where sway runs, 50 moves of the chosen headless
output below the first and back (sway 1.7 cannot disable a headless output), through XWayland and with
Nolta's own layer-shell surfaces. Figures: Nolta's resident memory
(VmRSS) after 5 warm-up cycles and after the 50 that follow, its growth between the two, and the time from a
change's command (once it has returned) to the closed notch seen on its new screen and Nolta's log line
naming it, the screen read as the desktop tests read it (an X image; grim under sway), whose own cost is
given beside it.

    bench/desktop/screens_bench.py --build BUILD_DIR [--cycles N] [--only x11|xwayland|wayland]
"""

import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
import screens_tests  # noqa: E402
from nolta_session import wait_until  # noqa: E402
from wayland_session import CannotStart  # noqa: E402

WARM_UP = 5


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def follow(session, screens, change, screen, others, said):
    """Seconds from the change's return to the notch on `screen` and Nolta's log line for it (a layer surface
    moves with its output before Nolta has seen the change)."""
    change()
    start = time.monotonic()
    wait_until(lambda: screens.closed_notch_on(screen) and all(screens.nothing_on(o) for o in others)
               and len(screens_tests.screen_lines(session)) == said, 20, f"the notch on {screen[0]}", interval=0)
    return time.monotonic() - start


def measure(system, build, cycles):
    tools = os.path.join(build, "tests", "desktop")
    nolta = os.path.join(build, "bin", "nolta")
    rig = screens_tests.Rig.make(system, tools)
    session = rig.session
    session.start()
    try:
        rig.prepare()
        screens = screens_tests.Screens(session)
        rig.start_nolta(nolta)
        screens.wait_notch_on(rig.after_return, [rig.elsewhere], "at start")
        time.sleep(2)  # started up
        pid = session.nolta.pid

        said = [len(screens_tests.screen_lines(session))]

        def cycle(times):
            said[0] += 1
            times.append(follow(session, screens, rig.go, rig.after_going, [], said[0]))
            said[0] += 1
            times.append(follow(session, screens, rig.come_back, rig.after_return, [rig.elsewhere], said[0]))

        warm = []
        for _ in range(WARM_UP):
            cycle(warm)
        time.sleep(1)
        before = resident_mib(pid)
        times = []
        for _ in range(cycles):
            cycle(times)
        time.sleep(2)  # what the last change freed has gone back
        after = resident_mib(pid)
        reading = []
        for _ in range(20):
            start = time.monotonic()
            screens.closed_notch_on(rig.after_return)
            reading.append(time.monotonic() - start)
        assert session.nolta_running(), "Nolta ended during the cycles"
        return {"before": before, "after": after, "times": times, "reading": statistics.median(reading)}
    finally:
        session.end_noltas()
        session.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--cycles", type=int, default=screens_tests.CYCLES)
    parser.add_argument("--only", choices=screens_tests.Rig.SYSTEMS)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    print(f"{args.cycles} removals and returns of the chosen screen after {WARM_UP} to warm up")
    print(f"{'display system':<12} {'VmRSS before':>12} {'after':>8} {'growth':>8} "
          f"{'follow median':>14} {'p90':>7} {'max':>7} {'one reading':>12}")
    for system in [args.only] if args.only else screens_tests.Rig.SYSTEMS:
        try:
            m = measure(system, build, args.cycles)
        except CannotStart as reason:
            print(f"{system:<12} skipped: {reason}")
            continue
        times = sorted(m["times"])
        p90 = times[int(0.9 * (len(times) - 1))]
        print(f"{system:<12} {m['before']:>8.1f} MiB {m['after']:>4.1f} MiB {m['after'] - m['before']:>+4.1f} MiB "
              f"{statistics.median(times) * 1000:>11.0f} ms {p90 * 1000:>4.0f} ms {times[-1] * 1000:>4.0f} ms "
              f"{m['reading'] * 1000:>9.0f} ms")


if __name__ == "__main__":
    main()
