#!/usr/bin/env python3
# Usage: bench/relay_stress.py flood <nolta binary> <seconds>   |   bench/relay_stress.py restart <nolta binary> <kills>
"""Runs one nolta binary in a private Xvfb + D-Bus session with a stand-in relay and measures either its memory
under a flooding relay or the relay restart interval after kills."""
import os, signal, subprocess, sys, tempfile, time, shutil
mode, binary, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
work = tempfile.mkdtemp(prefix="nolta-meas-")
os.makedirs(f"{work}/bin"); os.makedirs(f"{work}/lib/nolta")
shutil.copy(binary, f"{work}/bin/nolta")
open(f"{work}/lib/nolta/PlaybackRelay.so", "w").close()
starts = f"{work}/starts"
if mode == "flood":
    relay = r'''my $l = "{\"album\":\"LP\",\"artist\":\"Band\",\"duration\":300,\"elapsed\":1,\"pid\":1,\"playing\":1,\"rate\":1,\"timestamp\":1797921034.8,\"title\":\"Flood\"}\n" x 1000;
while (1) { print $l; }'''
else:
    relay = f'''use Time::HiRes qw(clock_gettime CLOCK_MONOTONIC);
open(my $f, ">>", "{starts}"); printf $f "%d %.6f\\n", $$, clock_gettime(CLOCK_MONOTONIC); close($f);
$| = 1; print "{{\\"empty\\":true}}\\n"; sleep 1000;'''
open(f"{work}/lib/nolta/playback-relay.pl", "w").write(relay)
env = dict(os.environ, HOME=work, XDG_RUNTIME_DIR=work, XDG_CONFIG_HOME=f"{work}/config", XDG_STATE_HOME=f"{work}/state")
r, w = os.pipe()
xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1920x1080x24", "-noreset", "-nolisten", "tcp"],
                        pass_fds=[w], stderr=subprocess.DEVNULL)
os.close(w)
env["DISPLAY"] = ":" + os.read(r, 100).decode().strip()
env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={work}/bus"
bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + env["DBUS_SESSION_BUS_ADDRESS"]],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
while not os.path.exists(f"{work}/bus"): time.sleep(0.05)
nolta = subprocess.Popen([f"{work}/bin/nolta"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
def status(key):
    for line in open(f"/proc/{nolta.pid}/status"):
        if line.startswith(key): return int(line.split()[1])
try:
    if mode == "flood":
        time.sleep(count)
        print(f"nolta after {count} s of flood: VmRSS {status('VmRSS:')/1024:.0f} MB, VmHWM {status('VmHWM:')/1024:.0f} MB")
    else:
        intervals = []
        def lines():
            try: return open(starts).read().split("\n")[:-1]
            except FileNotFoundError: return []
        deadline = time.time() + 60
        while not lines():
            time.sleep(0.01)
            assert time.time() < deadline
        for k in range(count):
            seen = len(lines())
            pid = int(lines()[-1].split()[0])
            time.sleep(0.3)
            killed = time.clock_gettime(time.CLOCK_MONOTONIC)
            os.kill(pid, signal.SIGKILL)
            while len(lines()) == seen: time.sleep(0.002)
            intervals.append(float(lines()[-1].split()[1]) - killed)
        intervals.sort()
        print(f"{len(intervals)} kills: restart after min {intervals[0]:.3f} s, median {intervals[len(intervals)//2]:.3f} s, max {intervals[-1]:.3f} s; "
              f"{sum(i < 2.0 for i in intervals)} before 2.0 s; nolta VmRSS {status('VmRSS:')/1024:.0f} MB")
finally:
    children = []
    for tid in os.listdir(f"/proc/{nolta.pid}/task"):
        children += [int(c) for c in open(f"/proc/{nolta.pid}/task/{tid}/children").read().split()]
    nolta.terminate()
    try: nolta.wait(30)
    except subprocess.TimeoutExpired: nolta.kill(); nolta.wait()
    for p in (bus, xvfb): p.terminate(); p.wait()
    for c in children:
        try: os.kill(c, signal.SIGKILL)
        except ProcessLookupError: pass
    shutil.rmtree(work, ignore_errors=True)
