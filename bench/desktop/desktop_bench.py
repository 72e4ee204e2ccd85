#!/usr/bin/python3
"""Speed and memory of the running program in a private virtual X session (the desktop tests' session):

  start to the first frame   from launching the program to the closed notch on the screen (warm: median of
                             the runs after the first)
  resident memory            VmRSS a few seconds after the start
  idle wakeups               context switches of all threads per second over 10 s, closed, nothing playing:
                             after the start, and again after the notch opened and closed once
  pointer flood              CPU time while a 1000 Hz XTEST pointer flood runs far from the closed notch

    bench/desktop/desktop_bench.py --build BUILD_DIR [--runs N]
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
from desktop_tests import AWAY, ON_NOTCH, WELCOMED, Desktop, is_black  # noqa: E402
from nolta_session import BACKGROUND, Session, wait_until  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def context_switches(pid):
    """Voluntary and involuntary switches of the main thread and of all threads."""
    def read(path):
        counts = {}
        with open(path) as f:
            for line in f:
                key, _, value = line.partition(":")
                if key in ("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"):
                    counts[key] = int(value)
        return sum(counts.values())

    main = read(f"/proc/{pid}/status")
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            total += read(f"/proc/{pid}/task/{task}/status")
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return main, total


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime, all threads


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def first_frame(session, desktop, nolta):
    """Seconds from launch until the closed notch shows, polled about every 0.2 ms."""
    conf = os.path.join(session.config_home, "Nolta")
    os.makedirs(conf, exist_ok=True)
    with open(os.path.join(conf, "Nolta.conf"), "w") as f:
        f.write(WELCOMED)
    started = time.monotonic()
    session.start_nolta(nolta)
    while not is_black(session.pixel(desktop.mid_x, desktop.nh // 2)):
        if time.monotonic() - started > 30:
            raise AssertionError("no first frame within 30 s")
    return time.monotonic() - started


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(HERE, "..", "..", "build"))
    parser.add_argument("--runs", type=int, default=6)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    nolta = os.path.join(build, "bin", "nolta")
    tools = os.path.join(build, "tests", "desktop")

    with Session(tools) as session:
        desktop = Desktop(session, nolta)
        desktop.move(AWAY)

        frames = []
        for run in range(args.runs):
            frames.append(first_frame(session, desktop, nolta))
            if run + 1 < args.runs:
                session.stop_nolta()
                wait_until(lambda: session.pixel(desktop.mid_x, desktop.nh // 2) == BACKGROUND, 20,
                           "the notch to go")
        pid = session.nolta.pid
        time.sleep(3)  # let the start settle: lazy QML, first frames, the relay
        rss = rss_mb(pid)

        def idle():
            main_before, all_before = context_switches(pid)
            t0 = time.monotonic()
            time.sleep(10)
            main_after, all_after = context_switches(pid)
            seconds = time.monotonic() - t0
            return (all_after - all_before) / seconds, (main_after - main_before) / seconds

        idle_after_start = idle()
        desktop.move(ON_NOTCH)
        desktop.wait_open()
        desktop.move(AWAY)
        desktop.wait_closed()
        time.sleep(2)  # the closing spring settles
        idle_after_use = idle()

        flood_seconds = 10
        cpu_before = cpu_seconds(pid)
        t0 = time.monotonic()
        flood = subprocess.run([os.path.join(tools, "xtest_pointer"), "flood", "1000", str(flood_seconds),
                                str(desktop.mid_x), "700", "100"], env=session.env(), check=True, capture_output=True,
                               text=True)
        flood_wall = time.monotonic() - t0
        flood_cpu = cpu_seconds(pid) - cpu_before
        assert desktop.is_closed(), "the flood opened the notch"

    print(f"start to first frame: cold {frames[0] * 1000:.0f} ms, warm median "
          f"{statistics.median(frames[1:]) * 1000:.0f} ms (runs: {', '.join(f'{f * 1000:.0f}' for f in frames)})")
    print(f"resident memory after start: {rss:.1f} MB")
    for when, (every, main_thread) in (("after start", idle_after_start), ("after open and close", idle_after_use)):
        print(f"idle wakeups {when}: {every:.2f}/s all threads, {main_thread:.2f}/s main thread, over 10 s")
    print(f"1000 Hz pointer flood while closed: {100 * flood_cpu / flood_wall:.2f} % of one core "
          f"({flood.stdout.strip()})")


if __name__ == "__main__":
    main()
