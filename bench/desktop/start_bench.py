#!/usr/bin/python3
"""Starts under load: N starts of Nolta, K at a time, each in a fresh virtual session of its own (X server or
compositor, session bus, HOME), on X11 (Xvfb and xcompmgr), through XWayland or with layer-shell surfaces
(headless sway). Each start must show the closed notch within the deadline and then end with status 0 on
SIGTERM. Prints the failures by kind and the time from the spawn to the closed notch on the screen (read as
the desktop tests read it: an X image, grim under sway, so it includes one reading's cost). A failed start's
session files (Nolta's output and log, the core dump of a crash and its backtrace) stay in the output folder;
every start's figures go to OUTPUT/SYSTEM-starts.csv.

    bench/desktop/start_bench.py --nolta PATH --tools DIR [--system x11|xwayland|layer-shell]
        [-n N] [-k K] [--deadline S] [--output DIR]
"""

import argparse
import collections
import concurrent.futures
import csv
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
from desktop_tests import WELCOMED, Desktop  # noqa: E402
from nolta_session import Session  # noqa: E402
from wayland_session import WaylandSession  # noqa: E402

SYSTEMS = {
    "x11": (Session, WELCOMED),
    "xwayland": (WaylandSession, WELCOMED + "displaySystem=xwayland\n"),
    "layer-shell": (WaylandSession, WELCOMED),
}
# Nolta runs in its session's folder with core dumps on, so a crash leaves its core there (core_pattern "core").
WITH_CORES = ("/bin/sh", "-c", 'cd "$0"; ulimit -c unlimited 2>/dev/null; exec "$1"')
HARNESS = "harness: "  # the bench's own trouble, not Nolta's: not counted


def how_it_ended(status, when):
    if status < 0:
        return f"{signal.Signals(-status).name} {when}"
    return f"exit status {status} {when}"


def one_line(error):
    return " ".join(str(error).split())[-200:]


def stacks(nolta, target, path):
    """gdb's backtrace of all threads into `path`: of the process `target` (a pid) or of a core file. Returns
    the file's name."""
    if not shutil.which("gdb"):
        return "nowhere (no gdb)"
    with open(path, "w") as out:
        subprocess.run(["gdb", "-batch", "-ex", "thread apply all bt", nolta,
                        *(["-p", str(target)] if isinstance(target, int) else [target])],
                       stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, timeout=300)
    return os.path.basename(path)


def one_start(index, args):
    """(kind of failure or None, seconds from the spawn to the closed notch or None, what to say of a failure)."""
    session_class, settings = SYSTEMS[args.system]
    s = session_class(args.tools)
    try:
        s.start()
    except Exception as error:
        s.close()
        return f"{HARNESS}session did not start: {one_line(error)}", None, None
    failure, seconds, notes = None, None, []
    try:
        folder = os.path.join(s.config_home, "Nolta")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "Nolta.conf"), "w") as f:
            f.write(settings)
        d = Desktop(s, args.nolta)
        spawned = time.monotonic()
        nolta = s.start_nolta(args.nolta, prefix=(*WITH_CORES, s.dir))
        while seconds is None and nolta.poll() is None and time.monotonic() - spawned < args.deadline:
            if d.closed_notch_shown():
                seconds = time.monotonic() - spawned
            else:
                time.sleep(0.005)
        if nolta.poll() is not None:
            failure = how_it_ended(nolta.returncode, "before the notch")
        else:
            if seconds is None:
                failure = f"no notch within {args.deadline:g} s"
                notes.append("stacks in " + stacks(args.nolta, nolta.pid, os.path.join(s.dir, "stacks-no-notch.txt")))
                s.screenshot(os.path.join(s.dir, "screen.png"))
            nolta.send_signal(signal.SIGTERM)
            try:
                status = nolta.wait(args.deadline)
            except subprocess.TimeoutExpired:
                notes.append("stacks in " + stacks(args.nolta, nolta.pid, os.path.join(s.dir, "stacks-sigterm.txt")))
                nolta.kill()
                nolta.wait()
                failure = failure or f"still running {args.deadline:g} s after SIGTERM"
            else:
                if failure:
                    notes.append(how_it_ended(status, "on SIGTERM"))
                elif status != 0:
                    failure = how_it_ended(status, "after SIGTERM")
    except Exception as error:
        failure = f"{HARNESS}{type(error).__name__}: {one_line(error)}"
    said = None
    if failure:
        s.keep_dir = os.path.join(args.output, f"{args.system}-{index:04d}")
        core = os.path.join(s.dir, "core")
        if os.path.exists(core):
            backtrace = os.path.join(s.dir, "backtrace.txt")
            stacks(args.nolta, core, backtrace)
            notes.append(f"crashed in {crash_frames(backtrace)}")
        said = "; ".join(["files in " + s.keep_dir, *notes])
    try:
        s.close()
    except shutil.Error:
        pass  # a socket left in the session's folder: the rest is copied
    return failure, seconds, said


def crash_frames(backtrace, count=3):
    """The innermost functions of the thread that crashed, from gdb's backtrace of all threads."""
    with open(backtrace, errors="replace") as f:
        text = f.read()
    current = re.search(r"Current thread is (\d+)", text)
    block = text.split(f"\nThread {current.group(1)} (", 1)[1:] if current else []
    block = block[0] if block else ""
    return " < ".join(re.findall(r"^#\d+\s+(?:0x[0-9a-f]+ in +)?(\S+) \(", block, re.M)[:count])


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--nolta", required=True)
    parser.add_argument("--tools", required=True)
    parser.add_argument("--system", choices=sorted(SYSTEMS), default="x11")
    parser.add_argument("-n", "--starts", type=int, default=600)
    parser.add_argument("-k", "--at-once", type=int, default=20)
    parser.add_argument("--deadline", type=float, default=20, help="seconds for the closed notch to show")
    parser.add_argument("--output", default="/tmp/nolta-start-bench")
    args = parser.parse_args()
    args.nolta, args.tools = os.path.abspath(args.nolta), os.path.abspath(args.tools)
    os.makedirs(args.output, exist_ok=True)
    if args.system != "x11" and not (shutil.which("sway") and shutil.which("grim")):
        sys.exit("sway or grim is not installed")

    began = time.monotonic()
    results = []
    with concurrent.futures.ThreadPoolExecutor(args.at_once) as pool, \
            open(os.path.join(args.output, f"{args.system}-starts.csv"), "w", newline="") as table:
        rows = csv.writer(table)
        rows.writerow(["start", "failure", "seconds to notch", "details"])
        for index, (failure, seconds, said) in enumerate(pool.map(lambda i: one_start(i, args), range(args.starts))):
            results.append((failure, seconds))
            rows.writerow([index, failure or "", "" if seconds is None else f"{seconds:.4f}", said or ""])
            if failure:
                print(f"start {index}: {failure}" + (f"; {said}" if said else ""), flush=True)
    wall = time.monotonic() - began

    counted = [(f, t) for f, t in results if not (f or "").startswith(HARNESS)]
    kinds = collections.Counter(f for f, _ in counted if f)
    times = [t for _, t in counted if t is not None]
    print(f"\n{args.system}: {len(counted)} starts, {args.at_once} at a time, {wall:.0f} s wall time; "
          f"{len(results) - len(counted)} more lost to the harness")
    print(f"failures: {sum(kinds.values())}" + "".join(f"\n  {n:4d}  {kind}" for kind, n in sorted(kinds.items())))
    if times:
        print(f"spawn to closed notch: median {statistics.median(times):.3f} s, p95 {percentile(times, 0.95):.3f} s, "
              f"max {max(times):.3f} s ({len(times)} starts)")
    return 1 if kinds else 0


if __name__ == "__main__":
    sys.exit(main())
