#!/usr/bin/python3
"""What the closed notch costs while a track plays, beside Debian's terminal visualizer cava on the same
audio in the same run, in a private virtual X session with an audio server of its own (the desktop tests'
session and audio server: Xvfb, xcompmgr, mpv playing into a null sink). Phases, their order rotated from
round to round so that a change of the machine's load falls on each alike:

  baseline   the player alone
  nolta      Nolta with the notch closed and the live activity showing the measured levels
  cava       cava alone with 4 bars, pulse input on the same monitor, raw output to /dev/null

for two tracks: a tone whose loudness swells and falls ("swelling tone") and a steady melody of tones
("steady music"). Each phase reports, over --seconds: CPU of the program (utime + stime of all threads, % of
one core), what the X server, the compositor and the audio server took more than in the baseline, the
program's wakeups (context switches of all its threads) per second, and Nolta's frames per second: those
Qt Quick renders (its render loop's timing log) and the closed notch's raster repaints (its paint log), both
counted over 10 s of a start of their own, since the logs cost something themselves.

Last, the idle pattern: the player plays digital silence, so music plays but no sound is measured; Nolta's
CPU, frames, wakeups and resident memory (the largest VmRSS seen).

    bench/desktop/audio_bench.py --build BUILD_DIR [--seconds N] [--rounds N] [--perf FILE]

--perf records the nolta phase of the last round (perf record -g, cpu-clock) into FILE for `perf report`.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
from audio_tests import Audio  # noqa: E402
from desktop_bench import cpu_seconds  # noqa: E402
from flood_tests import rss_mib  # noqa: E402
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

# Frames of Qt Quick's render loop, repaints of the closed notch's raster window.
FRAME_LOG = {"QT_LOGGING_RULES": "qt.scenegraph.time.renderloop.debug=true;nolta.closednotch.debug=true",
             "QT_MESSAGE_PATTERN": "%{category} %{message}"}
QUICK_FRAME = "frame rendered"
RASTER_FRAME = "nolta.closednotch repaint"

# 440 Hz whose loudness swells from nothing to 0.5 and back in 1.4 s; and a melody of four tones at a
# steady 0.4, a new one every 0.25 s.
TRACKS = {
    "swelling tone": "0.5*abs(sin(PI*t/1.4))*sin(2*PI*440*t)",
    "steady music": "0.4*sin(2*PI*t*(262+131*mod(floor(t*4)\\,4)))",
}
SILENCE = "0"


def make_track(folder, name, wave):
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name + ".flac")
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
                    "-i", "aevalsrc=%s|%s:s=48000:d=600" % (wave, wave), "-metadata", "title=" + name,
                    "-metadata", "artist=Nolta", "-c:a", "flac", path], check=True, timeout=120)
    return path


def switches(pid):
    """Voluntary and involuntary context switches of all threads of `pid`, by thread."""
    counts = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                counts[task] = sum(int(line.split(":")[1]) for line in f
                                   if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")))
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return counts


def count_lines(path, start, marker):
    if not path:
        return 0
    with open(path, "rb") as f:
        f.seek(start)
        return sum(1 for line in f if marker.encode() in line)


class Measure:
    """CPU of `pids` (% of one core each), switches of the first per second, log lines after `log`'s mark,
    and the largest resident memory of the first, over `seconds`."""

    def __init__(self, pids, seconds, log=None):
        cpu0 = [cpu_seconds(p) for p in pids]
        sw0 = switches(pids[0])
        mark = os.path.getsize(log) if log else 0
        t0 = time.monotonic()
        self.rss = 0
        while (left := seconds - (time.monotonic() - t0)) > 0:
            self.rss = max(self.rss, rss_mib(pids[0]))
            time.sleep(min(1, left))
        wall = time.monotonic() - t0
        self.cpu = [100 * (cpu_seconds(p) - c) / wall for p, c in zip(pids, cpu0)]
        sw1 = switches(pids[0])
        self.wakeups = sum(n - sw0.get(task, 0) for task, n in sw1.items()) / wall
        self.quick = count_lines(log, mark, QUICK_FRAME) / wall
        self.raster = count_lines(log, mark, RASTER_FRAME) / wall


def ensure_cava():
    if shutil.which("cava"):
        return
    subprocess.run(["apt-get", "install", "-y", "--no-install-recommends", "cava"], check=True)


def pid_of(session, name):
    return next(p.pid for n, p in session.processes if n == name)


def median(values):
    return statistics.median(values) if values else float("nan")


def spread(values):
    return f"{median(values):6.2f} ({min(values):.2f}–{max(values):.2f})" if values else "   n/a"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--perf")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    ensure_cava()
    seconds = args.seconds
    rows = {}  # (track, phase) -> list of dicts, one per round
    idle = []

    with Session(os.path.join(build, "tests", "desktop")) as s:
        a = Audio(s, os.path.join(build, "bin", "nolta"))
        a.pulse.start()
        x_server, compositor, server = pid_of(s, "xvfb"), pid_of(s, "xcompmgr"), a.pulse.process.pid
        config = os.path.join(s.dir, "cava.conf")
        with open(config, "w") as f:
            f.write(CAVA_CONFIG)
        tracks = {name: make_track(os.path.join(s.dir, "music"), name.replace(" ", "-"), wave)
                  for name, wave in TRACKS.items()}
        silence = make_track(os.path.join(s.dir, "music"), "stille", SILENCE)
        logged = dict(a.pulse.env(), **FRAME_LOG)

        def play(track):
            a.track = track
            a.play()
            time.sleep(2)

        def stop_player():
            s.end(a.player)

        def start_nolta():
            """Nolta's frames, counted in a start of their own (the timing log costs CPU and wakeups itself),
            then Nolta started again without the log."""
            a.d.start(env_changes=logged)
            time.sleep(6)
            frames = Measure([s.nolta.pid], min(seconds, 10), s.nolta_output)
            s.stop_nolta()
            a.d.start(env_changes=a.pulse.env())
            time.sleep(6)
            return frames

        def phase(name, last):
            if name == "baseline":
                m = Measure([server, x_server, compositor], seconds)
                return {"server": m.cpu[0], "x": m.cpu[1], "compositor": m.cpu[2]}
            if name == "nolta":
                frames = start_nolta()
                recorder = None
                if last and args.perf:
                    recorder = subprocess.Popen(["perf", "record", "-g", "-e", "cpu-clock", "-o", args.perf,
                                                 "-p", str(s.nolta.pid)], stdout=subprocess.DEVNULL,
                                                stderr=subprocess.DEVNULL)
                m = Measure([s.nolta.pid, server, x_server, compositor], seconds)
                m.quick, m.raster = frames.quick, frames.raster
                if recorder:
                    recorder.terminate()
                    recorder.wait()
                s.stop_nolta()
            else:
                cava = s._spawn("cava", ["cava", "-p", config], env=dict(s.env(), **a.pulse.env()))
                wait_until(lambda: len(a.pulse.recording_streams()) == 1, 20, "cava's recording stream")
                time.sleep(3)
                m = Measure([cava.pid, server, x_server, compositor], seconds)
                s.end(cava)
            return {"cpu": m.cpu[0], "server": m.cpu[1], "x": m.cpu[2], "compositor": m.cpu[3],
                    "wakeups": m.wakeups, "quick": m.quick, "raster": m.raster}

        order = ["baseline", "nolta", "cava"]
        for round_ in range(args.rounds):
            for track_name, track in tracks.items():
                play(track)
                phases = order[round_ % 3:] + order[:round_ % 3]
                for name in phases:
                    rows.setdefault((track_name, name), []).append(
                        phase(name, round_ == args.rounds - 1 and track_name == "swelling tone"))
                stop_player()

        play(silence)
        for _ in range(args.rounds):
            frames = start_nolta()
            m = Measure([s.nolta.pid], seconds)
            idle.append({"cpu": m.cpu[0], "quick": frames.quick, "raster": frames.raster, "wakeups": m.wakeups,
                         "rss": m.rss})
            s.stop_nolta()
        stop_player()

    print(f"{args.rounds} rounds of {seconds:.0f} s per phase, phases rotated; % of one core (utime + stime); "
          "medians (least–most)")
    for track_name in TRACKS:
        base = rows[(track_name, "baseline")]
        print(f"\n{track_name}:")
        print(f"  {'':34} {'Nolta':>22} {'cava':>22} {'ratio':>6}")

        def row(label, key, added=False):
            values = {}
            for who in ("nolta", "cava"):
                runs = rows[(track_name, who)]
                values[who] = [r[key] - (b[key] if added else 0) for r, b in zip(runs, base)]
            ratio = median(values["nolta"]) / median(values["cava"]) if median(values["cava"]) > 0.005 else float("nan")
            print(f"  {label:34} {spread(values['nolta']):>22} {spread(values['cava']):>22} {ratio:6.2f}")
            return values

        cpu = row("CPU", "cpu")
        for runs in (rows[(track_name, "nolta")], rows[(track_name, "cava")]):
            for r, b in zip(runs, base):
                r["display"] = r["x"] - b["x"] + r["compositor"] - b["compositor"]
        display = row("X server + compositor added", "display")
        row("  of which X server", "x", added=True)
        row("audio server added", "server", added=True)
        row("wakeups per second", "wakeups")
        quick = [r["quick"] for r in rows[(track_name, "nolta")]]
        raster = [r["raster"] for r in rows[(track_name, "nolta")]]
        print(f"  {'Qt Quick frames per second':34} {spread(quick):>22}")
        print(f"  {'raster repaints per second':34} {spread(raster):>22}")
        total = [c + d for c, d in zip(cpu["nolta"], display["nolta"])]
        print(f"  goal: Nolta + X server + compositor {median(total):.2f} ≤ cava {median(cpu['cava']):.2f}: "
              f"{'met' if median(total) <= median(cpu['cava']) else 'not met'}")
    print("\nidle pattern (digital silence playing):")
    for key, label in (("cpu", "CPU"), ("quick", "Qt Quick frames per second"),
                       ("raster", "raster repaints per second"), ("wakeups", "wakeups per second"),
                       ("rss", "largest VmRSS, MiB")):
        print(f"  {label:34} {spread([r[key] for r in idle]):>22}")
    print(f"  goal: CPU ≤ 1 %: {'met' if median([r['cpu'] for r in idle]) <= 1 else 'not met'}")


if __name__ == "__main__":
    main()
