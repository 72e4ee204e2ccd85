#!/usr/bin/python3
"""Speed and memory of the running program in a private virtual X session (the desktop tests' session):

  start to the first frame   from launching the program to the closed notch on the screen (warm: median of
                             the runs after the first)
  resident memory            VmRSS a few seconds after the start
  idle wakeups               context switches of all threads per second over 10 s, closed, nothing playing:
                             after the start, and again after the notch opened and closed once
  pointer flood              CPU time while a 1000 Hz XTEST pointer flood runs far from the closed notch, and
                             over the open sheet
  open and close             CPU time of the whole program (the rasteriser's threads included) in the 1.5 s
                             after the notch is told to open, and to close; medians of the runs
  frames per tick            frames Qt Quick renders while the notch animates, per 60 Hz tick (from the
                             render loop's own timing log, in a run of its own)
  ring light                 CPU time in the 1.5 s after switching it on and off (medians of the runs),
                             resident memory lit, after off, and after ten cycles
  resident memory            after the start, after 40 open/close cycles
  relay                      bench/relay_memory.sh (a 1 MiB cover)

Beside Nolta the same session runs bench/reference_window, a bare Qt Quick window with the same surface (a
black rectangle growing to the sheet's size with Qt's own animation, a full-screen band fading in), through
the same steps, and each row shows its figure and the ratio to it where it has a counterpart. Every row of
the table is printed, with its goal where it has one. CPU seconds shift with the machine's load; run it on a
quiet machine and compare medians.

    bench/desktop/desktop_bench.py --build BUILD_DIR [--runs N] [--shots DIR]
        [--ring-light | --animation | --flood [--perf FILE] | --memory [--smaps DIR]]

--memory measures only the two resident memory rows, on a fresh start and after 40 open/close cycles right
after it (the full run has the ring light's cycles and the floods in between); --smaps keeps the program's
/proc/PID/smaps at both points.
"""

import argparse
import re
import os
import signal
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
                key, value = (line.split(":", 1) + [""])[:2]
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


def keep_smaps(folder, pid, name):
    if folder:
        os.makedirs(folder, exist_ok=True)
        with open(f"/proc/{pid}/smaps") as f, open(os.path.join(folder, name), "w") as out:
            out.write(f.read())


def open_close_cycles(session, desktop, count=40):
    for _ in range(count):
        session.dbus_signal("open")
        desktop.wait_open()
        time.sleep(0.6)
        session.dbus_signal("close")
        desktop.wait_closed()
        time.sleep(0.6)
    time.sleep(2)


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


EXTRA_ENV = {}


def first_frame(session, desktop, nolta):
    """Seconds from launch until the closed notch shows, polled about every 0.2 ms."""
    conf = os.path.join(session.config_home, "Nolta")
    os.makedirs(conf, exist_ok=True)
    with open(os.path.join(conf, "Nolta.conf"), "w") as f:
        f.write(WELCOMED)
    started = time.monotonic()
    session.start_nolta(nolta, EXTRA_ENV)
    while not is_black(session.pixel(desktop.mid_x, desktop.nh // 2)):
        if time.monotonic() - started > 30:
            raise AssertionError("no first frame within 30 s")
    return time.monotonic() - started


def median_cpu(pid, trigger, runs, seconds=1.5, prepare=None):
    """CPU seconds of the process in the `seconds` after each trigger(i); the median over `runs`. Before every
    run but the first, prepare() puts the program back (not measured)."""
    spent = []
    for i in range(runs):
        if i and prepare:
            prepare()
        before = cpu_seconds(pid)
        trigger(i)
        time.sleep(seconds)
        spent.append(cpu_seconds(pid) - before)
    return statistics.median(spent)


def frames_per_tick(log_path, since):
    """Frames logged after byte offset `since`, grouped into bursts (gaps > 100 ms end one); frames of each
    burst per 60 Hz tick of its length; the median over the bursts."""
    times = []
    with open(log_path, "rb") as f:
        f.seek(since)
        for line in f.read().decode(errors="replace").splitlines():
            match = re.match(r"\s*(\d+\.\d+) .*frame rendered", line, re.IGNORECASE)
            if match:
                times.append(float(match.group(1)))
    bursts, burst = [], []
    for t in times:
        if burst and t - burst[-1] > 0.1:
            bursts.append(burst)
            burst = []
        burst.append(t)
    if burst:
        bursts.append(burst)
    ratios = [(len(b) - 1) / ((b[-1] - b[0]) * 60) for b in bursts if len(b) > 5 and b[-1] > b[0]]
    return statistics.median(ratios) if ratios else float("nan")


FRAME_LOG = {"QT_LOGGING_RULES": "qt.scenegraph.time.renderloop.debug=true",
             "QT_MESSAGE_PATTERN": "%{time process} %{message}"}


class Reference:
    def __init__(self, session, binary, log=False):
        env = session.env()
        if log:
            env.update(FRAME_LOG)
        self.log = os.path.join(session.dir, "reference.out")
        self.process = session._spawn("reference", [binary], env=env, stdin=subprocess.PIPE,
                                      stdout=open(self.log, "ab"), stderr=open(self.log, "ab"))
        self.session = session
        time.sleep(3)

    def tell(self, command):
        self.process.stdin.write((command + "\n").encode())
        self.process.stdin.flush()

    def stop(self):
        self.session._end(self.process)


def relay_memory(build):
    done = subprocess.run([os.path.join(HERE, "..", "relay_memory.sh"), build], capture_output=True, text=True)
    match = re.search(r"relay resident memory: ([\d.]+) MB", done.stdout)
    return float(match.group(1)) if match else float("nan"), done.stdout.strip() or done.stderr.strip()


def pointer_flood(session, tools, pid, cx, cy, radius, seconds=10):
    """Per cent of a core the process spends while 1000 XTEST motions a second circle around (cx, cy)."""
    cpu_before = cpu_seconds(pid)
    t0 = time.monotonic()
    out = subprocess.run([os.path.join(tools, "xtest_pointer"), "flood", "1000", str(seconds), str(cx), str(cy),
                          str(radius)], env=session.env(), check=True, capture_output=True, text=True)
    return 100 * (cpu_seconds(pid) - cpu_before) / (time.monotonic() - t0), out.stdout.strip()


def flood_rows(session, desktop, tools, pid, runs, perf=None):
    """The pointer flood over the open sheet and far from the closed notch, `runs` floods each: medians.
    With `perf`, one more open flood first under `perf record -g` into that file (not measured)."""
    session.dbus_signal("open")
    desktop.wait_open()
    time.sleep(1.5)
    if perf:
        recorder = subprocess.Popen(["perf", "record", "--call-graph", "dwarf", "-F", "2000", "-p", str(pid), "-o", perf],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        pointer_flood(session, tools, pid, desktop.mid_x, 100, 60)
        recorder.send_signal(signal.SIGINT)
        recorder.wait()
    open_floods = [pointer_flood(session, tools, pid, desktop.mid_x, 100, 60)[0] for _ in range(runs)]
    desktop.move(AWAY)
    session.dbus_signal("close")
    desktop.wait_closed()
    time.sleep(2)
    closed_floods = [pointer_flood(session, tools, pid, desktop.mid_x, 700, 100)[0] for _ in range(runs)]
    assert desktop.is_closed(), "the flood opened the notch"
    print("open floods: " + ", ".join(f"{f:.2f}" for f in open_floods) + " % of a core")
    print("closed floods: " + ", ".join(f"{f:.2f}" for f in closed_floods) + " % of a core")
    return statistics.median(open_floods), statistics.median(closed_floods)


def ring_light(session, desktop, pid, args):
    """Switches the ring light on and off: CPU per toggle, resident memory lit, after off and after ten
    cycles. Returns a function making the rows from the reference's figures."""
    before_light = rss_mb(pid)
    on_cpu = median_cpu(pid, lambda i: session.dbus_signal("ringlight"), 1)
    wait_until(desktop.glow_shown, 20, "the glow")
    lit_rss = rss_mb(pid)
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
        session.screenshot(os.path.join(args.shots, "ring-light.png"))
    off_cpu = median_cpu(pid, lambda i: session.dbus_signal("ringlight"), 1)
    time.sleep(1)
    off_rss = rss_mb(pid)
    # More toggles for the CPU rows' medians; they count towards the ten cycles below.
    ons, offs = [on_cpu], [off_cpu]
    for _ in range(max(0, min(args.runs, 9) - 1)):
        ons.append(median_cpu(pid, lambda i: session.dbus_signal("ringlight"), 1))
        offs.append(median_cpu(pid, lambda i: session.dbus_signal("ringlight"), 1))
        time.sleep(0.5)
    on_cpu, off_cpu = statistics.median(ons), statistics.median(offs)
    for _ in range(9 - (len(ons) - 1)):
        session.dbus_signal("ringlight")
        wait_until(desktop.glow_shown, 20, "the glow")
        time.sleep(1.5)
        session.dbus_signal("ringlight")
        time.sleep(2)
    cycles_light_rss = rss_mb(pid)

    def rows(reference_on, reference_off, reference_lit):
        return [("ring light on, CPU in 1.5 s", on_cpu, "CPU s", reference_on, "<= 0.4"),
                ("ring light off, CPU in 1.5 s", off_cpu, "CPU s", reference_off, "<= 0.4"),
                ("ring light: memory added while lit", lit_rss - before_light, "MiB", reference_lit, "<= 12"),
                ("ring light: after off, above before", off_rss - before_light, "MiB", None, "<= 3"),
                ("ring light: after 10 cycles, above before", cycles_light_rss - before_light, "MiB", None,
                 "no growth")]
    return rows


def open_shot(session, args):
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
        time.sleep(1)
        session.screenshot(os.path.join(args.shots, "open.png"))


def animation_cpu(session, desktop, pid, args):
    """The open and close rows alone: medians of `runs` openings, then of as many closings."""
    open_cpu = median_cpu(pid, lambda i: session.dbus_signal("open"), args.runs,
                          prepare=lambda: (session.dbus_signal("close"), time.sleep(1.5)))
    desktop.wait_open()
    open_shot(session, args)
    desktop.move(AWAY)
    close_cpu = median_cpu(pid, lambda i: session.dbus_signal("close"), args.runs,
                           prepare=lambda: (session.dbus_signal("open"), time.sleep(1.5)))
    desktop.wait_closed()
    return open_cpu, close_cpu


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(HERE, "..", "..", "build"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--shots", help="a folder for screenshots of the closed, open and ring-light states")
    parser.add_argument("--no-relay", action="store_true")
    parser.add_argument("--ring-light", action="store_true",
                        help="only the ring light's rows, measured right after the start")
    parser.add_argument("--flood", action="store_true",
                        help="only the pointer flood's rows, medians of N floods each, right after the start")
    parser.add_argument("--perf", help="with --flood: a perf.data file for one more open flood, recorded first")
    parser.add_argument("--memory", action="store_true", help="only the resident memory rows (see above)")
    parser.add_argument("--smaps", help="with --memory: a folder for the program's smaps after start and cycles")
    parser.add_argument("--animation", action="store_true",
                        help="only the open and close rows, measured right after the start")
    parser.add_argument("--env", action="append", default=[], help="KEY=VALUE for Nolta's environment (experiments)")
    args = parser.parse_args()
    EXTRA_ENV.update(item.split("=", 1) for item in args.env)
    build = os.path.abspath(args.build)
    nolta = os.path.join(build, "bin", "nolta")
    reference_binary = os.path.join(build, "bench", "reference_window")
    tools = os.path.join(build, "tests", "desktop")
    rows = []

    def row(what, figure, unit, reference=None, goal=""):
        if reference is None:
            ratio = ""
        elif abs(reference) < 1e-9:
            ratio = f"reference 0 {unit}"
        else:
            ratio = f"{figure / reference:.2f} x reference ({reference:.3g} {unit})"
        rows.append((what, f"{figure:.3g} {unit}", ratio, goal))

    with Session(tools) as session:
        desktop = Desktop(session, nolta)
        desktop.move(AWAY)
        conf = os.path.join(session.config_home, "Nolta")
        os.makedirs(conf, exist_ok=True)
        with open(os.path.join(conf, "Nolta.conf"), "w") as f:
            f.write(WELCOMED)

        if args.flood:  # nothing to compare with: no reference
            desktop.start(env_changes=EXTRA_ENV)
            time.sleep(3)
            open_flood, closed_flood = flood_rows(session, desktop, tools, session.nolta.pid, args.runs,
                                                     args.perf)
            row("1000 Hz pointer flood while open", open_flood, "% of a core", None, "<= 3")
            row("1000 Hz pointer flood while closed", closed_flood, "% of a core", None, "")
            print_rows(rows)
            return

        # The reference first, alone in the session.
        reference = Reference(session, reference_binary)
        rpid = reference.process.pid
        reference_rss = rss_mb(rpid)
        # Closed again before each opening and opened before each closing, as Nolta below: a second "open"
        # in a row does nothing.
        reference_open = median_cpu(rpid, lambda i: reference.tell("open"), args.runs,
                                    prepare=lambda: (reference.tell("close"), time.sleep(1.5)))
        reference_close = median_cpu(rpid, lambda i: reference.tell("close"), args.runs,
                                     prepare=lambda: (reference.tell("open"), time.sleep(1.5)))
        if args.animation:
            reference.stop()
            desktop.start(env_changes=EXTRA_ENV)
            pid = session.nolta.pid
            time.sleep(3)
            open_cpu, close_cpu = animation_cpu(session, desktop, pid, args)
            row("open animation, CPU in 1.5 s", open_cpu, "CPU s", reference_open)
            row("close animation, CPU in 1.5 s", close_cpu, "CPU s", reference_close)
            row("open + close", open_cpu + close_cpu, "CPU s", reference_open + reference_close, "<= 0.35")
            print_rows(rows)
            return
        reference_unlit = rss_mb(rpid)
        reference_on = median_cpu(rpid, lambda i: reference.tell("glow-on"), 1)
        reference_lit = rss_mb(rpid)
        reference_off = median_cpu(rpid, lambda i: reference.tell("glow-off"), 1)
        reference.stop()
        if args.ring_light:
            desktop.start(env_changes=EXTRA_ENV)
            pid = session.nolta.pid
            time.sleep(3)
            ring_light_rows = ring_light(session, desktop, pid, args)
            for r in ring_light_rows(reference_on, reference_off, reference_lit - reference_unlit):
                row(*r)
            print_rows(rows)
            return
        if args.memory:
            starts, cycled = [], []
            for run in range(args.runs):
                first_frame(session, desktop, nolta)
                pid = session.nolta.pid
                time.sleep(3)
                starts.append(rss_mb(pid))
                keep_smaps(args.smaps, pid, f"start-{run}.smaps")
                open_close_cycles(session, desktop)
                cycled.append(rss_mb(pid))
                keep_smaps(args.smaps, pid, f"cycles-{run}.smaps")
                session.stop_nolta()
                wait_until(lambda: session.pixel(desktop.mid_x, desktop.nh // 2) == BACKGROUND, 20,
                           "the notch to go")
            print("after start:", ", ".join(f"{m:.1f}" for m in starts), "MiB")
            print("after cycles:", ", ".join(f"{m:.1f}" for m in cycled), "MiB")
            row("resident memory after start (median)", statistics.median(starts), "MiB", reference_rss, "<= 110")
            row("resident memory after 40 open/close cycles (median)", statistics.median(cycled), "MiB",
                reference_rss, "<= 125")
            print_rows(rows)
            return
        reference = Reference(session, reference_binary, log=True)
        mark = os.path.getsize(reference.log)
        for _ in range(3):
            reference.tell("open")
            time.sleep(1)
            reference.tell("close")
            time.sleep(1)
        reference_frames = frames_per_tick(reference.log, mark)
        reference.stop()

        # Frames per tick: a run with the render loop's timing log.
        desktop.start(env_changes={**FRAME_LOG, **EXTRA_ENV})
        time.sleep(3)
        mark = os.path.getsize(session.nolta_output)
        for _ in range(3):
            session.dbus_signal("open")
            desktop.wait_open()
            time.sleep(1.5)
            session.dbus_signal("close")
            desktop.wait_closed()
            time.sleep(1.5)
        nolta_frames = frames_per_tick(session.nolta_output, mark)
        session.stop_nolta()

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
        if args.shots:
            os.makedirs(args.shots, exist_ok=True)
            session.screenshot(os.path.join(args.shots, "closed.png"))

        def idle():
            main_before, all_before = context_switches(pid)
            t0 = time.monotonic()
            time.sleep(10)
            main_after, all_after = context_switches(pid)
            seconds = time.monotonic() - t0
            return (all_after - all_before) / seconds, (main_after - main_before) / seconds

        idle_after_start = idle()

        open_cpu = median_cpu(pid, lambda i: session.dbus_signal("open"), args.runs,
                              prepare=lambda: (session.dbus_signal("close"), time.sleep(1.5)))
        desktop.wait_open()
        open_shot(session, args)

        def flood(cx, cy, radius):
            return pointer_flood(session, tools, pid, cx, cy, radius)

        # Open (pinned by the notification), the pointer circling over the sheet.
        open_flood, _ = flood(desktop.mid_x, 100, 60)
        desktop.move(AWAY)
        close_cpu = median_cpu(pid, lambda i: session.dbus_signal("close"), args.runs,
                               prepare=lambda: (session.dbus_signal("open"), time.sleep(1.5)))
        desktop.wait_closed()
        time.sleep(2)  # the closing spring settles
        idle_after_use = idle()
        closed_flood, closed_flood_text = flood(desktop.mid_x, 700, 100)
        assert desktop.is_closed(), "the flood opened the notch"

        ring_light_rows = ring_light(session, desktop, pid, args)

        open_close_cycles(session, desktop)
        cycles_rss = rss_mb(pid)

    row("open animation, CPU in 1.5 s", open_cpu, "CPU s", reference_open)
    row("close animation, CPU in 1.5 s", close_cpu, "CPU s", reference_close)
    row("open + close", open_cpu + close_cpu, "CPU s", reference_open + reference_close, "<= 0.35")
    row("frames per 60 Hz tick while animating", nolta_frames, "", reference_frames, "<= 1")
    for r in ring_light_rows(reference_on, reference_off, reference_lit - reference_unlit):
        row(*r)
    row("resident memory after start", rss, "MiB", reference_rss, "<= 110")
    row("resident memory after 40 open/close cycles", cycles_rss, "MiB", reference_rss, "<= 125")
    row("1000 Hz pointer flood while open", open_flood, "% of a core", None, "<= 3")
    row("1000 Hz pointer flood while closed", closed_flood, "% of a core", None, "")
    if not args.no_relay:
        relay, relay_text = relay_memory(build)
        row("relay with a 1 MiB cover", relay, "MB", None, "<= 15")

    print(f"start to first frame: cold {frames[0] * 1000:.0f} ms, warm median "
          f"{statistics.median(frames[1:]) * 1000:.0f} ms (runs: {', '.join(f'{f * 1000:.0f}' for f in frames)})")
    for when, (every, main_thread) in (("after start", idle_after_start), ("after open and close", idle_after_use)):
        print(f"idle wakeups {when}: {every:.2f}/s all threads, {main_thread:.2f}/s main thread, over 10 s")
    print(f"closed flood: {closed_flood_text}")
    print_rows(rows)


def print_rows(rows):
    width = max(len(r[0]) for r in rows)
    for what, figure, ratio, goal in rows:
        print(f"{what:<{width}}  {figure:>16}  {ratio:<40}  {'goal ' + goal if goal else ''}")


if __name__ == "__main__":
    main()
