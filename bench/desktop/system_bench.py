#!/usr/bin/python3
"""What the volume, brightness and charger activities cost, in a private virtual X session with the
desktop tests' audio server, a stand-in UPower on a system bus of its own and a backlight in a sysfs tree
of its own (see tests/desktop/system_tests.py):

  idle     nothing changes, the notch closed: Nolta's CPU (% of one core) and wakeups (context switches of
           all its threads) per second, with every watcher running
  drag     the default sink's volume changed 50 times a second (pactl set-sink-volume, as a slider dragged)
           for --drag seconds: Nolta's CPU and wakeups, the audio server's CPU, Qt Quick frames and the
           closed notch's raster repaints per second (counted from their logs in the same run)

    bench/desktop/system_bench.py --build BUILD_DIR [--idle SECONDS] [--drag SECONDS] [--rounds N]
"""

import argparse
import os
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
from audio_bench import FRAME_LOG, Measure, spread, switches  # noqa: E402
from audio_tests import Pulse  # noqa: E402
from desktop_tests import DEADLINE  # noqa: E402
from nolta_session import Session, wait_until  # noqa: E402
from system_tests import Backlight, SystemBus, nolta_clients, start, widened  # noqa: E402

RATE = 50  # volume changes per second


def thread_name(pid, task):
    try:
        with open(f"/proc/{pid}/task/{task}/comm") as f:
            return f.read().strip()
    except FileNotFoundError:
        return task


def drag(pulse, seconds):
    """Steps the volume up and down at RATE a second for `seconds`; returns the changes made."""
    t0 = time.monotonic()
    n = 0
    while (now := time.monotonic() - t0) < seconds:
        percent = 20 + (n * 2) % 60
        pulse.pactl("set-sink-volume", "@DEFAULT_SINK@", f"{percent}%")
        n += 1
        time.sleep(max(0, t0 + n / RATE - time.monotonic()))
    return n


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--idle", type=float, default=30)
    parser.add_argument("--drag", type=float, default=5)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    nolta = os.path.join(os.path.abspath(args.build), "bin", "nolta")
    tools = os.path.join(os.path.abspath(args.build), "tests", "desktop")

    results = {"idle cpu": [], "idle wakeups": [], "drag cpu": [], "drag wakeups": [], "server cpu": [],
               "quick": [], "raster": [], "rate": []}
    with Session(tools) as s:
        pulse = Pulse(s)
        pulse.start()
        bus = SystemBus(s)
        bus.start_upower()
        backlight = Backlight(s)
        start(s, nolta, pulse=pulse, bus=bus, backlight=backlight, env=FRAME_LOG)
        wait_until(lambda: nolta_clients(pulse), DEADLINE, "Nolta's connection to the audio server")
        pid = s.nolta.pid
        server = next(p.pid for n, p in s.processes if n == "pulseaudio")
        log = s.nolta_output
        time.sleep(2)
        for _ in range(args.rounds):
            before = switches(pid)
            idle = Measure([pid], args.idle)
            results["idle cpu"].append(idle.cpu[0])
            results["idle wakeups"].append(idle.wakeups)
            woken = {thread_name(pid, t): n - before.get(t, 0) for t, n in switches(pid).items() if n != before.get(t, 0)}
            if woken:
                print("idle wakeups by thread:", woken)

            made = []
            mover = threading.Thread(target=lambda: made.append(drag(pulse, args.drag)))
            mover.start()
            during = Measure([pid, server], args.drag, log)
            mover.join()
            results["drag cpu"].append(during.cpu[0])
            results["server cpu"].append(during.cpu[1])
            results["drag wakeups"].append(during.wakeups)
            results["quick"].append(during.quick)
            results["raster"].append(during.raster)
            results["rate"].append(made[0] / args.drag)
            wait_until(lambda: not widened(s), DEADLINE, "the volume activity to go")
            time.sleep(3)  # the narrowing shape and the notch window's shrinking after it come to rest
        assert s.stop_nolta() == 0

    print(f"rounds: {args.rounds}, idle {args.idle:.0f} s, drag {args.drag:.0f} s; median (min–max)")
    for key, label in (("idle cpu", "idle: Nolta CPU %"), ("idle wakeups", "idle: Nolta wakeups per second"),
                       ("rate", "drag: volume changes per second"), ("drag cpu", "drag: Nolta CPU %"),
                       ("drag wakeups", "drag: Nolta wakeups per second"),
                       ("server cpu", "drag: audio server CPU %"), ("quick", "drag: Qt Quick frames per second"),
                       ("raster", "drag: raster repaints per second")):
        print(f"{label:40s} {spread(results[key])}")


if __name__ == "__main__":
    main()
