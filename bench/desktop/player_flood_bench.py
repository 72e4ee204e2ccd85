#!/usr/bin/python3
"""What a player's huge metadata and a player's signal flood cost, measured on private sessions with the
scripted player (scripted_player.py):

  title     Nolta (with its real relay) beside a playing player whose title has MEGABYTES MB and whose
            position stays put: the resident memory of Nolta and of the relay (the highest sample and the
            high-water mark) and their CPU share over SECONDS, from 5 s after the first relay line on
  signals   the relay alone while the player sends COUNT PropertiesChanged signals: the relay's CPU time from
            the first signal until it is idle again, and the lines it wrote meanwhile

    bench/desktop/player_flood_bench.py title --build BUILD_DIR [--tools DIR] [--megabytes 60] [--seconds 20]
    bench/desktop/player_flood_bench.py signals --build BUILD_DIR [--count 100000]
"""

import argparse
import os
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, "..", "..", "tests")
sys.path.insert(0, os.path.join(TESTS, "desktop"))
sys.path.insert(0, os.path.join(TESTS, "relay"))
import mpris_session  # noqa: E402
from nolta_session import Session, wait_until  # noqa: E402

PLAYER = os.path.join(HERE, "scripted_player.py")
TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK  # utime + stime


def memory_mb(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key):
                return int(line.split()[1]) / 1024
    return 0.0


def children(pid):
    result = []
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/children") as f:
            result += [int(c) for c in f.read().split()]
    return result


def relay_of(pid):
    for child in children(pid):
        try:
            with open(f"/proc/{child}/cmdline", "rb") as f:
                if b"playback-relay.pl" in f.read():
                    return child
        except FileNotFoundError:
            pass
    return None


def start_player(spawn, *arguments):
    # Debian's Python, where python3-gi lives, whichever Python runs this script.
    player = spawn(["/usr/bin/python3", PLAYER, "scripted", *arguments])
    if player.stdout.readline().decode().strip() != "ready":
        raise RuntimeError("the scripted player did not start")
    return player


def title_case(build, tools, megabytes, seconds):
    session = Session(tools or os.path.join(build, "tests", "desktop"))
    try:
        session.start()
        start_player(lambda argv: session._spawn("player", argv, stdout=subprocess.PIPE),
                     "--title-bytes", str(int(megabytes * 1_000_000)))
        nolta = session.start_nolta(os.path.join(build, "bin", "nolta"))
        wait_until(lambda: relay_of(nolta.pid), 60, "the relay")
        time.sleep(5)
        relay = relay_of(nolta.pid)
        samples = {"nolta": [], "relay": []}
        cpu = {"nolta": cpu_seconds(nolta.pid), "relay": cpu_seconds(relay)}
        started = time.monotonic()
        while time.monotonic() - started < seconds:
            samples["nolta"].append(memory_mb(nolta.pid, "VmRSS:"))
            samples["relay"].append(memory_mb(relay, "VmRSS:"))
            time.sleep(0.25)
        wall = time.monotonic() - started
        for name, pid in (("nolta", nolta.pid), ("relay", relay)):
            share = (cpu_seconds(pid) - cpu[name]) / wall * 100
            print(f"{name}: RSS up to {max(samples[name]):.0f} MB (last {samples[name][-1]:.0f} MB), "
                  f"VmHWM {memory_mb(pid, 'VmHWM:'):.0f} MB, CPU {share:.1f} % over {wall:.0f} s")
        session.stop_nolta()
    finally:
        session.close()


def signals_case(build, count):
    session = mpris_session.Session()
    try:
        player = start_player(lambda argv: session.spawn(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE),
                              "--signals", str(count))
        share = os.path.join(build, "lib", "nolta")
        relay = session.spawn(["/usr/bin/perl", os.path.join(share, "playback-relay.pl"),
                               os.path.join(share, "PlaybackRelay.so")],
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        lines = []
        reader = threading.Thread(target=lambda: lines.extend(relay.stdout), daemon=True)
        reader.start()
        wait_until(lambda: any(b"Title" in line for line in lines), 60, "the relay's first line")
        time.sleep(1)
        before_lines = len(lines)
        before = cpu_seconds(relay.pid)
        started = time.monotonic()
        player.stdin.write(b"go\n")
        player.stdin.flush()
        if player.stdout.readline().decode().strip() != "flooded":
            raise RuntimeError("the scripted player did not flood")
        sent = time.monotonic() - started
        # Idle again: no CPU time over a full second.
        last = cpu_seconds(relay.pid)
        while True:
            time.sleep(1.0)
            now = cpu_seconds(relay.pid)
            if now - last < 0.02:
                break
            last = now
        print(f"{count} signals sent in {sent:.1f} s; relay CPU {now - before:.2f} s until idle "
              f"({time.monotonic() - started:.1f} s), {len(lines) - before_lines} lines meanwhile, "
              f"VmHWM {memory_mb(relay.pid, 'VmHWM:'):.0f} MB")
    finally:
        session.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=["title", "signals"])
    parser.add_argument("--build", required=True)
    parser.add_argument("--tools", help="the desktop test tools (default: BUILD_DIR/tests/desktop)")
    parser.add_argument("--megabytes", type=float, default=60)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--count", type=int, default=100000)
    args = parser.parse_args()
    if args.case == "title":
        title_case(args.build, args.tools, args.megabytes, args.seconds)
    else:
        signals_case(args.build, args.count)


if __name__ == "__main__":
    main()
