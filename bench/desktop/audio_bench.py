#!/usr/bin/python3
"""CPU of the level meter's audio path while a track plays with the notch closed, beside Debian's terminal
visualizer cava on the same audio in the same run, in a private virtual X session with an audio server of
its own (the desktop tests' session and audio server; mpv plays a tone into a null sink):

  baseline        the player alone: the audio server's CPU
  nolta, off      Nolta with the live activity switched off (no tap, no meter): its whole process
  nolta, on       Nolta with the live activity: its whole process and the server's; the difference to
                  "off" is what the tap, the analysis and the meter cost, the server's difference to the
                  baseline what the recording stream adds there
  cava            cava alone with 4 bars, pulse input on the same monitor, raw output to /dev/null: its
                  process and what it adds to the server
  idle            Nolta with the player paused and the notch closed: context switches of all its threads
                  per second over 10 s, and whether a recording stream is still open

Each phase runs for --seconds (default 60); CPU is utime + stime from /proc over that wall time.

    bench/desktop/audio_bench.py --build BUILD_DIR [--seconds N]
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
from audio_tests import START_48K, Audio  # noqa: E402
from desktop_bench import cpu_seconds  # noqa: E402
from desktop_tests import WELCOMED  # noqa: E402
from nolta_session import Session, wait_until  # noqa: E402

CAVA_CONFIG = """[general]
bars = 4
[input]
method = pulse
source = Lautsprecher.monitor
[output]
method = raw
raw_target = /dev/null
data_format = binary
"""


def switches_by_thread(pid):
    """Voluntary and involuntary context switches of each thread of `pid`."""
    counts = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                counts[task] = sum(int(line.split(":")[1]) for line in f
                                   if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")))
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return counts


def wakeups(pid, seconds):
    """Switches per second of all threads and of the main thread; threads that came or went in between
    count with what they did inside the window."""
    before = switches_by_thread(pid)
    t0 = time.monotonic()
    time.sleep(seconds)
    after = switches_by_thread(pid)
    wall = time.monotonic() - t0
    total = sum(count - before.get(task, 0) for task, count in after.items())
    return total / wall, (after.get(str(pid), 0) - before.get(str(pid), 0)) / wall


def ensure_cava():
    if shutil.which("cava"):
        return
    subprocess.run(["apt-get", "install", "-y", "--no-install-recommends", "cava"], check=True)


def percent(pids, seconds):
    """CPU of `pids` over `seconds` of wall time, in % of one core, each."""
    before = [cpu_seconds(pid) for pid in pids]
    t0 = time.monotonic()
    time.sleep(seconds)
    wall = time.monotonic() - t0
    return [100 * (cpu_seconds(pid) - b) / wall for pid, b in zip(pids, before)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--seconds", type=float, default=60)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    ensure_cava()
    seconds = args.seconds

    with Session(os.path.join(build, "tests", "desktop")) as s:
        a = Audio(s, os.path.join(build, "bin", "nolta"))
        a.pulse.start()
        a.play()
        server = a.pulse.process.pid
        time.sleep(3)
        (baseline,) = percent([server], seconds)

        a.d.start(defaults=WELCOMED + "liveActivity=false\n", env_changes=a.pulse.env())
        time.sleep(3)
        nolta_off, server_off = percent([s.nolta.pid, server], seconds)
        s.stop_nolta()

        a.d.start(env_changes=a.pulse.env())
        a.wait_line(START_48K)
        time.sleep(3)
        nolta_on, server_on = percent([s.nolta.pid, server], seconds)

        a.playerctl("pause")
        stopped = a.wait_line("Tap gestoppt")
        time.sleep(2)
        idle_all, idle_main = wakeups(s.nolta.pid, 10)
        streams = a.pulse.recording_streams()
        assert stopped >= 0
        s.stop_nolta()
        a.playerctl("play")

        config = os.path.join(s.dir, "cava.conf")
        with open(config, "w") as f:
            f.write(CAVA_CONFIG)
        cava = s._spawn("cava", ["cava", "-p", config], env=dict(s.env(), **a.pulse.env()))
        wait_until(lambda: len(a.pulse.recording_streams()) == 1, 20, "cava's recording stream")
        time.sleep(3)
        cava_cpu, server_cava = percent([cava.pid, server], seconds)
        s.end(cava)

    print(f"over {seconds:.0f} s each, % of one core (utime + stime):")
    print(f"  audio server, player alone:            {baseline:6.2f}")
    print(f"  nolta, live activity off:              {nolta_off:6.2f}   server {server_off:6.2f}")
    print(f"  nolta, live activity on (tap, meter):  {nolta_on:6.2f}   server {server_on:6.2f}")
    print(f"  cava, 4 bars, raw to /dev/null:        {cava_cpu:6.2f}   server {server_cava:6.2f}")
    print(f"  tap + analysis + meter (on − off):     {nolta_on - nolta_off:6.2f}   vs cava {cava_cpu:.2f} "
          f"(ratio {(nolta_on - nolta_off) / cava_cpu if cava_cpu else float('nan'):.2f})")
    print(f"  server added by Nolta's tap:           {server_on - baseline:6.2f}   by cava {server_cava - baseline:.2f}")
    print(f"idle (paused, closed): {idle_all:.2f} wakeups/s all threads, {idle_main:.2f}/s main thread, over 10 s; "
          f"recording streams open: {len(streams)}")


if __name__ == "__main__":
    main()
