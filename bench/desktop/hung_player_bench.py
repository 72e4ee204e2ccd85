#!/usr/bin/python3
"""What a player that owns an MPRIS name and never answers costs the others, measured on private sessions:

  relay first line      from starting the relay to its first line for a healthy mpv, with 0, 1 and 2 hung
                        players on the bus (median of the runs)
  open signal           from sending de.vexa.nolta.open to the opened notch on the screen, without a hung
                        player and with one that appears just before the signal (median of the runs)

    bench/desktop/hung_player_bench.py --build BUILD_DIR [--runs N]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, "..", "..", "tests")
sys.path.insert(0, os.path.join(TESTS, "desktop"))
sys.path.insert(0, os.path.join(TESTS, "relay"))
import mpris_session  # noqa: E402
from desktop_tests import AWAY, Desktop  # noqa: E402
from nolta_session import Session  # noqa: E402

HUNG_PLAYER = os.path.join(TESTS, "relay", "hung_player.py")


def start_hung(session, instance):
    before = set(session.player_names())
    process = session.spawn([sys.executable, HUNG_PLAYER, instance])
    mpris_session.wait_until(lambda: set(session.player_names()) - before, what="the hung player's name")
    return process


def relay_first_line(share, hung, timeout):
    session = mpris_session.Session()
    try:
        session.start_player()
        for i in range(hung):
            start_hung(session, "hung%d" % i)
        started = time.monotonic()
        relay = session.spawn(["/usr/bin/perl", os.path.join(share, "playback-relay.pl"),
                               os.path.join(share, "PlaybackRelay.so")],
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        os.set_blocking(relay.stdout.fileno(), True)
        while time.monotonic() - started < timeout:
            line = relay.stdout.readline()
            if not line:
                break
            if json.loads(line).get("title"):
                return time.monotonic() - started
        return float("inf")
    finally:
        for process in session.processes:
            process.kill()
        session.close()


def open_signal_delay(build, timeout, hung):
    session = Session(os.path.join(build, "tests", "desktop"))
    try:
        session.start()
        desktop = Desktop(session, os.path.join(build, "bin", "nolta"))
        desktop.move(AWAY)
        desktop.start()
        time.sleep(1.0)  # past the start
        if hung:
            session._spawn("hung", [sys.executable, HUNG_PLAYER, "hung"])
            time.sleep(0.3)  # its name is on the bus
        started = time.monotonic()
        session.dbus_signal("open")
        while time.monotonic() - started < timeout:
            if desktop.is_open():
                return time.monotonic() - started
            time.sleep(0.01)
        return float("inf")
    finally:
        session.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=90)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    share = os.path.join(build, "lib", "nolta")

    for hung in (0, 1, 2):
        runs = [relay_first_line(share, hung, args.timeout) for _ in range(args.runs)]
        print("relay first line, %d hung: median %.3f s (runs %s)"
              % (hung, statistics.median(runs), ", ".join("%.3f" % r for r in runs)), flush=True)
    for hung in (False, True):
        runs = [open_signal_delay(build, args.timeout, hung) for _ in range(args.runs)]
        print("open signal, %s: median %.3f s (runs %s)"
              % ("a hung player appearing" if hung else "no hung player", statistics.median(runs),
                 ", ".join("%.3f" % r for r in runs)), flush=True)


if __name__ == "__main__":
    main()
