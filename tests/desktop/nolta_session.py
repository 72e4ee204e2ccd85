"""A private virtual desktop for running Nolta: Xvfb, a root background, optionally xcompmgr and openbox,
a private D-Bus session bus and HOME/XDG folders in a temporary directory. Every process started here
dies with the session, also when the caller is killed.

The session watches every Nolta it starts: one that crashes (a signal the test did not send, a wrapper's
128 + signal status, a sanitizer's report in its output) fails the case at once, through `watching`."""

import contextlib
import ctypes
import os
import random
import select
import shutil
import signal
import stat
import subprocess
import tempfile
import threading
import time

SCREEN_WIDTH = 1920
SCREEN_HEIGHT = 1080
BACKGROUND = (0x33, 0x66, 0x99)

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    # A harness killed by a test timeout must not leave an X server behind.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)
    os.setsid()


def _sockets(folder, names):
    return [name for name in names if stat.S_ISSOCK(os.lstat(os.path.join(folder, name)).st_mode)]


def wait_until(predicate, timeout, what, interval=0.02):
    """Polls `predicate` until it returns a true value, which is returned; fails after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def holds_for(predicate, seconds, interval=0.05):
    """True when `predicate` stays true, checked repeatedly, for `seconds`."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not predicate():
            return False
        time.sleep(interval)
    return bool(predicate())


# Signals that end a program against its will; a wrapper shell reports them as 128 + the signal.
FAULT_SIGNALS = {signal.SIGSEGV, signal.SIGABRT, signal.SIGBUS, signal.SIGILL, signal.SIGFPE, signal.SIGKILL,
                 signal.SIGTRAP, signal.SIGSYS}
SANITIZER_REPORTS = (b"ERROR: AddressSanitizer", b"runtime error:", b"ERROR: LeakSanitizer")
TAIL_LINES = 30
# Displays of the sessions' own X servers, above the low numbers wlroots hands its XWayland servers.
DISPLAYS = range(100, 30000)


class NoltaCrashed(BaseException):
    """Raised in the case's thread the moment a Nolta of its session crashes. Not an Exception, so that no
    `except Exception` of a case takes it for an ordinary error."""


def signal_name(number):
    try:
        return signal.Signals(number).name
    except ValueError:
        return f"signal {number}"


def tail(path, lines=TAIL_LINES):
    """The last lines of a regular file (never a FIFO, which would block), or None."""
    try:
        if not stat.S_ISREG(os.stat(path).st_mode):
            return None
        with open(path, "rb") as f:
            f.seek(max(0, os.path.getsize(path) - 256 * 1024))
            return f.read().decode(errors="replace").splitlines()[-lines:]
    except OSError:
        return None


class NoltaRun:
    """One Nolta the session started: its process, where its output and log go, the signals the test sent."""

    def __init__(self, process, output, log):
        self.process = process
        self.output = output
        self.log = log
        self.sent = set()
        self.output_start = os.path.getsize(output)  # earlier starts may have written to the same file
        self.scanned = self.output_start
        self.scanned_to_end = False
        self.sanitizer = False

    def name(self):
        return f"Nolta (pid {self.process.pid})"

    def how_it_ended(self):
        ended = self.ended()
        if ended is None:
            return "running"
        return f"by signal {signal_name(ended[0])}" if ended[0] is not None else f"with status {ended[1]}"

    def ended(self):
        """(signal, status) once it has ended, one of them None; None while it runs. Peeks without reaping,
        so that Popen.wait still works."""
        code = self.process.returncode
        if code is None:
            try:
                info = os.waitid(os.P_PID, self.process.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT)
            except ChildProcessError:  # reaped by Popen meanwhile: its returncode says how
                code = self.process.returncode
                if code is None:
                    return None
            else:
                if info is None:
                    return None
                if info.si_code in (os.CLD_KILLED, os.CLD_DUMPED):
                    return info.si_status, None
                return None, info.si_status
        return (-code, None) if code < 0 else (None, code)

    def fault(self):
        """What shows that it crashed, or None."""
        ended = self.ended()
        if not self.scanned_to_end:
            self._scan_output()
            self.scanned_to_end = ended is not None  # what it wrote is complete; later output is another's
        if self.sanitizer:
            return f"{self.name()} wrote a sanitizer report"
        if ended is None:
            return None
        number, status = ended
        if number is not None and number not in self.sent:
            return f"{self.name()} ended by signal {signal_name(number)}"
        if status is not None and status - 128 in FAULT_SIGNALS and status - 128 not in self.sent:
            return f"{self.name()} ended with status {status} ({signal_name(status - 128)})"
        return None

    def _scan_output(self):
        try:
            with open(self.output, "rb") as f:
                f.seek(max(self.output_start, self.scanned - 64))  # a report split between two reads
                data = f.read()
                self.scanned = f.tell()
        except OSError:
            return
        if any(report in data for report in SANITIZER_REPORTS):
            self.sanitizer = True

    def report(self, what):
        lines = [what]
        for title, path in (("its output", self.output), ("its log", self.log)):
            found = tail(path)
            lines.append(f"-- the last lines of {title}, {path} --")
            lines += found if found else ["(none)"]
        return "\n".join(lines)


class Session:
    def __init__(self, tools, compositor=True, window_manager=False, bus=True, keep_dir=None,
                 size=(SCREEN_WIDTH, SCREEN_HEIGHT)):
        self.tools = tools
        self.size = size  # the X screen's; xrandr's monitors may split it
        self.with_compositor = compositor
        self.with_window_manager = window_manager
        self.with_bus = bus
        self.keep_dir = keep_dir
        self.dir = tempfile.mkdtemp(prefix="nolta-desktop-")
        self.processes = []  # (name, Popen), in start order
        self.nolta = None
        self.nolta_output = None
        self.runs = []  # every Nolta started, as NoltaRun
        self._watcher = None
        self._closing = threading.Event()
        self._armed = False
        self.display = None
        self.bus_address = None
        self._probe = None
        self.home = os.path.join(self.dir, "home")
        self.runtime = os.path.join(self.dir, "runtime")
        self.config_home = os.path.join(self.home, ".config")
        self.state_home = os.path.join(self.home, ".local", "state")
        self.data_home = os.path.join(self.home, ".local", "share")
        for folder in (self.home, self.config_home, self.state_home, self.data_home):
            os.makedirs(folder, exist_ok=True)
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)

    # -- lifecycle -----------------------------------------------------------------------------------

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def start(self):
        self._start_x_server()
        self._run(["hsetroot", "-solid", "#%02x%02x%02x" % BACKGROUND])
        if self.with_compositor:
            self._spawn("xcompmgr", ["xcompmgr"])
            wait_until(lambda: self.probe("owner _NET_WM_CM_S0") != "0x0", 20, "the compositor")
        if self.with_window_manager:
            self._spawn("openbox", ["openbox", "--sm-disable"])
            wait_until(lambda: self.probe("owner WM_S0") != "0x0", 20, "the window manager")
        if self.with_bus:
            self._start_bus()

    def close(self):
        self._armed = False
        self._closing.set()
        if self._watcher:
            self._watcher.join()
        if self._probe:
            try:
                self._probe.stdin.close()
            except OSError:
                pass
        for name, process in reversed(self.processes):
            self._end(process)
        self.processes.clear()
        if self.keep_dir:
            shutil.rmtree(self.keep_dir, ignore_errors=True)
            shutil.copytree(self.dir, self.keep_dir, symlinks=True, ignore_dangling_symlinks=True,
                            ignore=_sockets)  # a socket a compositor left behind cannot be copied
        shutil.rmtree(self.dir, ignore_errors=True)

    @staticmethod
    def _end(process, timeout=5):
        if process.poll() is not None:
            return process.returncode
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            return process.wait(timeout)
        except subprocess.TimeoutExpired:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            return process.wait()

    def _log(self, name):
        return open(os.path.join(self.dir, name + ".log"), "ab")

    def _spawn(self, name, argv, env=None, **kwargs):
        own_log = "stdout" not in kwargs or "stderr" not in kwargs
        with self._log(name) if own_log else contextlib.nullcontext() as log:
            process = subprocess.Popen(argv, env=env or self.env(), stdin=kwargs.pop("stdin", subprocess.DEVNULL),
                                       stdout=kwargs.pop("stdout", log), stderr=kwargs.pop("stderr", log),
                                       preexec_fn=_die_with_parent, **kwargs)
        self.processes.append((name, process))
        return process

    def _run(self, argv):
        subprocess.run(argv, env=self.env(), check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)

    def _start_x_server(self, attempts=10):
        # A display of our own choosing: no search from :0 that races other servers starting beside us
        # (each takes its socket before its lock file). One taken meanwhile ends the server before it
        # says it is ready, and the next number is tried.
        for _ in range(attempts):
            number = random.choice(DISPLAYS)
            if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            read_end, write_end = os.pipe()
            server = self._spawn("xvfb", ["Xvfb", f":{number}", "-displayfd", str(write_end), "-screen", "0",
                                          "%dx%dx24" % self.size, "-noreset", "-nolisten", "tcp"],
                                 env=os.environ.copy(), pass_fds=(write_end,))
            os.close(write_end)
            # Xvfb writes the display's number once it accepts clients, and closes the pipe when it ends.
            said = b""
            deadline = time.monotonic() + 30
            while not said.endswith(b"\n") and time.monotonic() < deadline:
                if not select.select([read_end], [], [], max(0, deadline - time.monotonic()))[0]:
                    break
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                said += chunk
            os.close(read_end)
            if said.strip() == str(number).encode():
                self.display = f":{number}"
                return
            self._end(server)
            self.processes.remove(("xvfb", server))
        raise RuntimeError("Xvfb did not start: " + "\n".join(tail(os.path.join(self.dir, "xvfb.log")) or []))

    def _start_bus(self):
        socket = os.path.join(self.runtime, "bus")
        process = self._spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                       "--address=unix:path=" + socket, "--print-address=1"],
                              stdout=subprocess.PIPE)
        line = process.stdout.readline().decode().strip()
        if not line:
            raise RuntimeError("dbus-daemon did not start")
        self.bus_address = line

    def env(self):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config_home,
            "XDG_STATE_HOME": self.state_home,
            "XDG_DATA_HOME": self.data_home,
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": self.runtime,
            "LANG": "C.UTF-8",
        }
        if self.display:
            env["DISPLAY"] = self.display
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        return env

    # -- Nolta ---------------------------------------------------------------------------------------

    def start_nolta(self, binary, env_changes=None, prefix=()):
        """Starts Nolta; `prefix` is a command that runs it (and execs it, so the pid stays Nolta's)."""
        self.nolta_output = os.path.join(self.dir, "nolta.out")
        self.nolta = self.start_another_nolta(binary, env_changes, prefix, self.nolta_output)
        return self.nolta

    def start_another_nolta(self, binary, env_changes=None, prefix=(), output=None):
        """Starts a Nolta beside `self.nolta`, watched as it is; its output goes to `output` (by default
        a file of its own, `nolta_said` reads it)."""
        env = self.env()
        for key, value in (env_changes or {}).items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        output = output or os.path.join(self.dir, f"nolta-{len(self.runs) + 1}.out")
        with open(output, "ab") as out:
            process = self._spawn("nolta", [*prefix, binary], env=env, stdout=out, stderr=out)
        log = os.path.join(env.get("XDG_STATE_HOME", ""), "Nolta", "Nolta.log")
        self.runs.append(NoltaRun(process, output, log))
        if self._watcher is None:
            self._watcher = threading.Thread(target=self._watch, name="nolta-watcher", daemon=True)
            self._watcher.start()
        return process

    def _run_of(self, process):
        return next(run for run in self.runs if run.process is process)

    def stop_nolta(self, sig=signal.SIGTERM, timeout=20, process=None):
        """Ends Nolta (or `process`, another of the session's) with `sig`, which then counts as the test's and
        no crash, and returns its exit status (negative: the signal that ended it)."""
        if process is None:
            process, self.nolta = self.nolta, None
        run = self._run_of(process)
        if process.poll() is None:
            run.sent.add(sig)
            process.send_signal(sig)
        try:
            return process.wait(timeout)
        except subprocess.TimeoutExpired:
            run.sent.add(signal.SIGKILL)
            process.kill()
            process.wait()
            raise AssertionError(f"Nolta did not end within {timeout} s of signal {sig}")

    @contextlib.contextmanager
    def watching(self):
        """Within it, a Nolta of this session that crashes raises NoltaCrashed in the calling (main)
        thread at once, wherever the case waits. The watcher wakes it with SIGUSR1, which also ends a
        blocking call."""
        signal.signal(signal.SIGUSR1, self._woken)  # kept afterwards: a late SIGUSR1 must not end us
        self._armed = True
        try:
            yield
        finally:
            self._armed = False

    def _woken(self, *_):
        if not self._armed:
            return  # the case is over; end_noltas reports it
        faults = [run.fault() for run in self.runs]
        faults = [f for f in faults if f]
        if faults:
            self._armed = False
            raise NoltaCrashed("; ".join(faults))

    def _watch(self):
        main = threading.main_thread().ident
        while not self._closing.wait(0.05):
            if self._armed and any(run.fault() for run in list(self.runs)):
                signal.pthread_kill(main, signal.SIGUSR1)
                self._closing.wait(0.5)  # the main thread may be between two bytecodes of C code

    def end_noltas(self, timeout=20):
        """Ends every Nolta still running with SIGTERM; returns a report for each that crashed, or that did
        not then end within `timeout` seconds with status 0."""
        self._armed = False
        reports = []
        for run in self.runs:
            fault = run.fault()
            if fault is None and run.process.poll() is None:
                run.sent.add(signal.SIGTERM)
                run.process.send_signal(signal.SIGTERM)
                try:
                    status = run.process.wait(timeout)
                except subprocess.TimeoutExpired:
                    run.sent.add(signal.SIGKILL)
                    run.process.kill()
                    run.process.wait()
                    fault = f"{run.name()} was still running {timeout} s after SIGTERM at the end of the case"
                else:
                    fault = run.fault()  # a sanitizer's report at exit
                    if fault is None and status != 0:
                        fault = f"{run.name()} ended {run.how_it_ended()} after SIGTERM at the end of the case"
            if fault:
                reports.append(run.report(fault))
        return reports

    def nolta_running(self):
        return self.nolta is not None and self.nolta.poll() is None

    def nolta_said(self, process=None):
        with open(self._run_of(process).output if process else self.nolta_output, "rb") as f:
            return f.read().decode(errors="replace")

    # -- looking and touching ------------------------------------------------------------------------

    def probe(self, line):
        if self._probe is None:
            self._probe = self._spawn("probe", [os.path.join(self.tools, "desktop_probe"), "serve"],
                                      stdout=subprocess.PIPE, stdin=subprocess.PIPE)
        self._probe.stdin.write((line + "\n").encode())
        self._probe.stdin.flush()
        if line == "windows":
            rows = []
            while True:
                row = self._probe.stdout.readline().decode().strip()
                if row in ("end", ""):
                    return rows
                rows.append(row)
        return self._probe.stdout.readline().decode().strip()

    def pixel(self, x, y):
        answer = self.probe(f"pixel {x} {y}")
        return tuple(int(v) for v in answer.split())

    def windows(self):
        """The root's children, bottom to top, as dicts."""
        result = []
        for row in self.probe("windows"):
            wid, x, y, w, h, mapped, kind, pid, name = row.split(" ", 8)
            result.append({"id": wid, "x": int(x), "y": int(y), "width": int(w), "height": int(h),
                           "mapped": mapped == "mapped", "override": kind == "override",
                           "pid": int(pid), "name": name})
        return result

    def nolta_windows(self):
        pid = self.nolta.pid if self.nolta else -2
        return [w for w in self.windows() if w["pid"] == pid]

    def pointer(self, *commands):
        subprocess.run([os.path.join(self.tools, "xtest_pointer"), *map(str, commands)], env=self.env(),
                       check=True, timeout=120, stdout=subprocess.PIPE)

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env(), check=True, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    def open_window(self, kind, *args):
        """A probe window (`target`, `panel`, `drag-source`), running until the session ends or `end`; its
        output is a pipe."""
        process = self._spawn("window-" + kind, [os.path.join(self.tools, "desktop_probe"), kind, *map(str, args)],
                              stdout=subprocess.PIPE)
        if process.stdout.readline().decode().strip() != "ready":
            raise RuntimeError(f"the {kind} window did not appear")
        return process

    def run_probe(self, *args):
        """Runs one probe command to its end and returns what it printed."""
        done = subprocess.run([os.path.join(self.tools, "desktop_probe"), *map(str, args)], env=self.env(),
                              check=True, timeout=60, stdout=subprocess.PIPE)
        return done.stdout.decode().strip()

    def end(self, process):
        self._end(process)

    def stop_compositor(self):
        for name, process in self.processes:
            if name == "xcompmgr":
                self._end(process)
        wait_until(lambda: self.probe("owner _NET_WM_CM_S0") == "0x0", 20, "the compositor to go")

    @staticmethod
    def read_line(process, timeout):
        """The next line a probe window printed, or None when none comes within `timeout` seconds."""
        ready, _, _ = select.select([process.stdout], [], [], timeout)
        if not ready:
            return None
        return process.stdout.readline().decode().strip()

    def dbus_signal(self, member):
        subprocess.run(["dbus-send", "--session", "--type=signal", "/", "de.vexa.nolta." + member],
                       env=self.env(), check=True, timeout=30)

    def xrandr(self, *args):
        subprocess.run(["xrandr", *args], env=self.env(), check=True, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
