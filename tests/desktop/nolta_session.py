"""A private virtual desktop for running Nolta: Xvfb, a root background, optionally xcompmgr and openbox,
a private D-Bus session bus and HOME/XDG folders in a temporary directory. Every process started here
dies with the session, also when the caller is killed."""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import tempfile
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


class Session:
    def __init__(self, tools, compositor=True, window_manager=False, bus=True, keep_dir=None):
        self.tools = tools
        self.with_compositor = compositor
        self.with_window_manager = window_manager
        self.with_bus = bus
        self.keep_dir = keep_dir
        self.dir = tempfile.mkdtemp(prefix="nolta-desktop-")
        self.processes = []  # (name, Popen), in start order
        self.nolta = None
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
            shutil.copytree(self.dir, self.keep_dir, symlinks=True, ignore_dangling_symlinks=True)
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
        process = subprocess.Popen(argv, env=env or self.env(), stdin=kwargs.pop("stdin", subprocess.DEVNULL),
                                   stdout=kwargs.pop("stdout", self._log(name)),
                                   stderr=kwargs.pop("stderr", self._log(name)),
                                   preexec_fn=_die_with_parent, **kwargs)
        self.processes.append((name, process))
        return process

    def _run(self, argv):
        subprocess.run(argv, env=self.env(), check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)

    def _start_x_server(self):
        read_end, write_end = os.pipe()
        self._spawn("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                             f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24", "-noreset", "-nolisten", "tcp"],
                    env=os.environ.copy(), pass_fds=(write_end,))
        os.close(write_end)
        # Xvfb picks a free display itself and writes its number once it accepts clients.
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()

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
        env = self.env()
        for key, value in (env_changes or {}).items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        self.nolta_output = os.path.join(self.dir, "nolta.out")
        out = open(self.nolta_output, "ab")
        self.nolta = self._spawn("nolta", [*prefix, binary], env=env, stdout=out, stderr=out)
        return self.nolta

    def stop_nolta(self, sig=signal.SIGTERM, timeout=20):
        """Ends Nolta with `sig` and returns its exit status (negative: the signal that ended it)."""
        process = self.nolta
        self.nolta = None
        if process.poll() is None:
            process.send_signal(sig)
        try:
            return process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            raise AssertionError(f"Nolta did not end within {timeout} s of signal {sig}")

    def nolta_running(self):
        return self.nolta is not None and self.nolta.poll() is None

    def nolta_said(self):
        with open(self.nolta_output, "rb") as f:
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
