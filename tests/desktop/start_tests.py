#!/usr/bin/python3
"""How many Noltas run, and where: one per desktop session, decided by the session bus (the first start owns
de.vexa.nolta there, a later one hands it the open request and ends), and without a bus by a lock file per
display. Each case starts the virtual sessions it needs (see nolta_session.py) on one machine of one user.

    start_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR]
"""

import concurrent.futures
import contextlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_tests  # noqa: E402
from desktop_tests import AWAY, DEADLINE, WELCOMED, Desktop  # noqa: E402
from nolta_session import Session, holds_for, wait_until  # noqa: E402

BUS_NAME = "de.vexa.nolta"


class Machine:
    """One user's computer: the virtual sessions a case starts on it. On a failure the runner's keep_dir gets
    each session's files, one folder per session."""

    def __init__(self, tools):
        self.tools = tools
        self.dir = tempfile.mkdtemp(prefix="nolta-start-")
        self.sessions = {}  # name: open session, in start order
        self.keep_dir = None

    def start(self):
        pass

    def session(self, name, session_class=Session, **options):
        s = session_class(self.tools, **options)
        self.sessions[name] = s
        s.start()
        return s

    def end(self, name, keep=False):
        s = self.sessions.pop(name)
        if keep:
            s.keep_dir = os.path.join(self.dir, name)
        s.close()

    # The runner's view of the machine: the cases see crashes themselves as they wait (see wait_running); what
    # runs at the end is ended and checked session by session.
    def watching(self):
        return contextlib.nullcontext()

    @property
    def runs(self):
        return [run for s in list(self.sessions.values()) for run in s.runs]

    def end_noltas(self):
        return [report for s in list(self.sessions.values()) for report in s.end_noltas()]

    def screenshot(self, path):
        stem, extension = os.path.splitext(path)
        return " ".join(s.screenshot(f"{stem}-{name}{extension}") for name, s in self.sessions.items())

    def close(self):
        for name in reversed(list(self.sessions)):
            self.end(name, keep=bool(self.keep_dir))
        if self.keep_dir:
            shutil.rmtree(self.keep_dir, ignore_errors=True)
            shutil.copytree(self.dir, self.keep_dir, symlinks=True)
        shutil.rmtree(self.dir, ignore_errors=True)


class Login(Session):
    """Another login of `first`'s user, as on a second seat or a remote desktop: an X server and (with `bus`)
    a session bus of its own, the same HOME and XDG_RUNTIME_DIR."""

    def __init__(self, tools, first, **options):
        super().__init__(tools, **options)
        for folder in ("home", "runtime", "config_home", "state_home", "data_home"):
            setattr(self, folder, getattr(first, folder))

    def _start_bus(self):
        # Beside the first login's bus in the shared runtime directory.
        socket = os.path.join(self.runtime, "bus-" + self.display.lstrip(":"))
        process = self._spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                       "--address=unix:path=" + socket, "--print-address=1"], stdout=subprocess.PIPE)
        self.bus_address = process.stdout.readline().decode().strip()
        if not self.bus_address:
            raise RuntimeError("dbus-daemon did not start")


def write_settings(s):
    folder = os.path.join(s.config_home, "Nolta")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Nolta.conf"), "w") as f:
        f.write(WELCOMED)


def ending(status):
    return f"signal {signal.Signals(-status).name}" if status < 0 else f"status {status}"


def wait_running(s, process, what):
    """Waits for `process` to show its windows and the closed notch; fails at once if it ends."""
    d = Desktop(s, None)

    def shown():
        assert process.poll() is None, f"{what}: Nolta ended with {ending(process.returncode)}"
        return any(w["mapped"] for w in s.windows() if w["pid"] == process.pid) and d.closed_notch_shown()
    wait_until(shown, DEADLINE, f"{what}: Nolta's closed notch")


def stop(process, what):
    """Ends a running Nolta with SIGTERM, which it must answer with status 0."""
    assert process.poll() is None, f"{what}: Nolta ended with {ending(process.returncode)} before SIGTERM"
    process.send_signal(signal.SIGTERM)
    try:
        status = process.wait(DEADLINE)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"{what}: Nolta still running {DEADLINE} s after SIGTERM") from None
    assert status == 0, f"{what}: Nolta ended with {ending(status)} on SIGTERM"


def exactly_one_runs(s, processes, what):
    """Of Noltas started together in `s`, the one that runs: all others end with status 0 without ever having
    a window."""
    windows = {p.pid: set() for p in processes}

    def settled():
        for w in s.windows():
            if w["pid"] in windows:
                windows[w["pid"]].add(w["id"])
        return sum(p.poll() is None for p in processes) <= 1
    wait_until(settled, DEADLINE, f"{what}: all Noltas but one to end")
    running = [p for p in processes if p.poll() is None]
    assert running, f"{what}: none kept running: " + ", ".join(ending(p.returncode) for p in processes)
    for p in processes:
        if p is not running[0]:
            assert p.returncode == 0, f"{what}: a Nolta that gave way ended with {ending(p.returncode)}"
            assert not windows[p.pid], f"{what}: a Nolta that gave way had windows {sorted(windows[p.pid])}"
    wait_running(s, running[0], what)
    return running[0]


def bus_owner(s):
    """The process that owns Nolta's name on the session's bus, or None."""
    done = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                           "/org/freedesktop/DBus", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                           "string:" + BUS_NAME], env=s.env(), capture_output=True, text=True, timeout=30)
    return int(done.stdout.split()[-1]) if done.returncode == 0 else None


# -- cases ------------------------------------------------------------------------------------------------

def starts_side_by_side(machine, nolta, starts, at_once, stem, env_changes=None, then=None):
    """`starts` Noltas, `at_once` at a time, each in a session of its own: every one must show its closed
    notch, pass `then(session, process, name)` and end with status 0 on SIGTERM."""
    def one(index):
        name = f"{stem}-{index}"
        try:
            s = machine.session(name)
            write_settings(s)
            process = s.start_another_nolta(nolta, env_changes)
            wait_running(s, process, name)
            if then:
                then(s, process, name)
            stop(process, name)
        except Exception as failure:
            machine.end(name, keep=True)
            return f"{type(failure).__name__}: {failure}"
        machine.end(name)
        return None

    with concurrent.futures.ThreadPoolExecutor(at_once) as pool:
        failures = [failure for failure in pool.map(one, range(starts)) if failure]
    assert not failures, f"{len(failures)} of {starts} starts failed:\n" + "\n".join(failures)


def case_many_starts(machine, nolta):
    """30 starts, 10 at a time, each in a session of its own: every one shows the closed notch and ends with
    status 0 on SIGTERM. Starts side by side are where a start died of the environment race at start."""
    starts_side_by_side(machine, nolta, 30, 10, "start")


def case_two_logins(machine, nolta):
    """Two logins of one user, started at once (two X servers and session buses, one HOME and runtime
    directory): each shows a notch of its own, owns Nolta's name on its own bus and opens on its own bus's
    request only. Twice: what the first pair leaves behind must not keep the next from starting."""
    logins = [machine.session("login-1")]
    logins.append(machine.session("login-2", Login, first=logins[0]))
    write_settings(logins[0])
    for turn in (1, 2):
        noltas = [s.start_another_nolta(nolta) for s in logins]
        for number, (s, process) in enumerate(zip(logins, noltas), 1):
            wait_running(s, process, f"round {turn}, login {number}")
        for number, (s, process) in enumerate(zip(logins, noltas), 1):
            wait_until(lambda: bus_owner(s) == process.pid, DEADLINE,
                       f"round {turn}, login {number}: Nolta to own {BUS_NAME} on its bus")
        first, second = (Desktop(s, None) for s in logins)
        logins[1].dbus_signal("open")
        wait_until(second.is_open, DEADLINE, f"round {turn}: the second login's notch to open")
        assert first.is_closed(), f"round {turn}: the second login's request opened the first login's notch"
        for number, process in enumerate(noltas, 1):
            stop(process, f"round {turn}, login {number}")


def case_same_bus_twice(machine, nolta):
    """Two starts at once on one session bus: one runs and owns Nolta's name, the other ends with status 0
    without windows of its own and the running one's notch opens on its request. So does every later
    start."""
    s = machine.session("desktop")
    write_settings(s)
    d = Desktop(s, nolta)
    d.move(AWAY)
    running = exactly_one_runs(s, [s.start_another_nolta(nolta) for _ in range(2)], "two starts at once")
    d.wait_open("the notch to open on the other start's request")
    assert bus_owner(s) == running.pid, f"{BUS_NAME} owned by {bus_owner(s)}, not by the running Nolta {running.pid}"
    for later in (1, 2):
        s.dbus_signal("close")
        d.wait_closed()
        what = f"later start {later}"
        assert exactly_one_runs(s, [running, s.start_another_nolta(nolta)], what) is running, f"{what} took over"
        d.wait_open(f"the notch to open on later start {later}'s request")
        assert holds_for(d.is_open, 0.5), "the opened notch did not stay open"
    stop(running, "the running Nolta")


def case_no_bus_one_display(machine, nolta):
    """Without a session bus (none named, or one that is gone) of two starts at once on one display exactly
    one runs and the other ends with status 0 without windows, whichever kind of missing bus each has; a
    start on a second display of the same runtime directory, also without a bus, runs its own notch."""
    first = machine.session("display-1", bus=False)
    second = machine.session("display-2", Login, first=first, bus=False)
    write_settings(first)
    unnamed = {"DBUS_SESSION_BUS_ADDRESS": None}
    gone = {"DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(first.runtime, "no-bus-here")}
    running = None
    for turn, (one, other) in enumerate(((unnamed, unnamed), (gone, gone), (unnamed, gone)), 1):
        if running:
            stop(running, f"before round {turn}")
        racers = [first.start_another_nolta(nolta, env) for env in (one, other)]
        running = exactly_one_runs(first, racers, f"round {turn}")
    beside = second.start_another_nolta(nolta, unnamed)
    wait_running(second, beside, "the start on the second display")
    stop(beside, "the Nolta of the second display")
    stop(running, "the Nolta of the first display")


def case_environment_guard(machine, nolta):
    """Ten starts, five at a time, each with a guard that aborts the program when anything in it (Nolta or a
    library) changes the environment while a second thread runs: every one shows its notch, opens on the open
    signal and ends with status 0."""
    guard = {"LD_PRELOAD": os.path.join(machine.tools, "libnolta_environment_guard.so")}
    assert os.path.exists(guard["LD_PRELOAD"]), guard

    def opens(s, process, name):
        d = Desktop(s, nolta)
        d.move(AWAY)
        s.dbus_signal("open")
        d.wait_open(f"{name}: the notch to open")
    starts_side_by_side(machine, nolta, 10, 5, "guarded", guard, opens)


CASES = {
    "many_starts": (case_many_starts, {}),
    "environment_guard": (case_environment_guard, {}),
    "two_logins": (case_two_logins, {}),
    "same_bus_twice": (case_same_bus_twice, {}),
    "no_bus_one_display": (case_no_bus_one_display, {}),
}

if __name__ == "__main__":
    sys.exit(desktop_tests.main(CASES, Machine))
