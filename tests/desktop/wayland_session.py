"""Private Wayland desktops, each a real compositor on a 1920 × 1080 output with XWayland, a pointer of its own
and screenshots, and the rest of a session as in nolta_session (D-Bus, HOME and XDG folders):

- WaylandSession: headless sway, the pointer through the virtual-pointer protocol, screenshots with grim;
- KWinSession: KWin's virtual backend, the pointer through KWin's fake input, screenshots from KWin's
  ScreenShot2 on a bus of its own.

sway refuses to run as root, and KWin's own binary carries a file capability that an unprivileged start
cannot use: run by root, the compositor runs as the unprivileged user `nobody`, with its own folders, and lets
root's clients onto its X server."""

import os
import pwd
import shutil
import subprocess
import threading
import time

from nolta_session import BACKGROUND, SCREEN_HEIGHT, SCREEN_WIDTH, Session, wait_until

UNPRIVILEGED = "nobody"


class CannotStart(Exception):
    """The compositor cannot run on this machine."""


class CompositorSession(Session):
    """What every Wayland desktop here shares; a compositor's class starts it (`_start_compositor`), its
    pointer (`_start_pointer`) and takes its pixels (`_grab_points`, `screenshot`)."""
    CannotStart = CannotStart

    def __init__(self, tools, scale=1, **options):
        super().__init__(tools, compositor=False, window_manager=False, **options)
        self.scale = scale  # the output's: its logical size is 1920 × 1080 divided by it
        self.wayland_display = None
        self._pointer = None
        self.compositor_user = None  # the pwd entry of the user the compositor runs as, when not ours

    def start(self):
        self._start_compositor()
        self._pointer = self._start_pointer()
        if self.with_bus:
            self._start_bus()

    def _compositor_folder(self, name):
        """The compositor's own folder and runtime folder, where only it may write, and the session folder
        it must pass through; owned by the unprivileged user when we are root."""
        os.chmod(self.dir, 0o711)
        folder = os.path.join(self.dir, name)
        runtime = os.path.join(folder, "runtime")
        os.makedirs(runtime, mode=0o700)
        try:
            self.compositor_user = pwd.getpwnam(UNPRIVILEGED) if os.geteuid() == 0 else None
        except KeyError:
            raise CannotStart(f"no user {UNPRIVILEGED} to run {name} as") from None
        if self.compositor_user:
            for path in (folder, runtime):
                os.chown(path, self.compositor_user.pw_uid, self.compositor_user.pw_gid)
        os.chmod(folder, 0o755)
        return folder, runtime

    def _as_compositor_user(self):
        """Popen's arguments that run a process as the compositor's user."""
        user = self.compositor_user
        return {"user": user.pw_uid, "group": user.pw_gid, "extra_groups": []} if user else {}

    def _ready_words(self, process, ready, name, timeout=30):
        """The words the compositor's first client wrote to `ready` once the compositor ran."""
        deadline = time.monotonic() + timeout
        while not os.path.exists(ready):
            if process.poll() is not None or time.monotonic() > deadline:
                raise CannotStart(f"{name} did not start: " + self._tail(name))
            time.sleep(0.05)
        with open(ready) as f:
            return f.read().split()

    def _tail(self, name):
        try:
            with open(os.path.join(self.dir, name + ".log"), errors="replace") as f:
                return f.read()[-2000:]
        except OSError:
            return ""

    def env(self):
        env = super().env()
        if self.wayland_display:
            env["WAYLAND_DISPLAY"] = self.wayland_display
            env["QT_QPA_PLATFORM"] = "xcb"  # Nolta as an X11 client of XWayland
        return env

    # -- looking and touching ------------------------------------------------------------------------

    def grab(self, x, y, width, height):
        """The screen's pixels in the rectangle as rows of (R, G, B), as the compositor composed them, in the
        output's pixels (`_grab_points` takes a rectangle in points: the output's pixels divided by its
        scale)."""
        scale = self.scale
        left, top = x // scale, y // scale
        right, bottom = -(-(x + width) // scale), -(-(y + height) // scale)
        rows = self._grab_points(left, top, right - left, bottom - top)
        return [row[x - left * scale:x - left * scale + width] for row in rows[y - top * scale:y - top * scale + height]]

    def probe(self, line):
        words = line.split()
        if words[0] == "pixel":
            return "%d %d %d" % self.grab(int(words[1]), int(words[2]), 1, 1)[0][0]
        if words[0] == "row":
            y, x0, x1 = map(int, words[1:])
            return " ".join("%02x%02x%02x" % rgb for rgb in self.grab(x0, y, x1 - x0, 1)[0])
        return super().probe(line)  # the X server's windows, XWayland's here

    def pointer(self, *commands):
        """The commands of xtest_pointer (move, down, up, sleep, glide), through wayland_pointer, and its
        `stroke`, a glide with a mouse's relative steps; positions in the output's pixels."""
        arity = {"move": 2, "down": 1, "up": 1, "sleep": 1, "glide": 5, "stroke": 5}
        positions = {"move": 2, "glide": 4, "stroke": 4}  # how many of the leading arguments are coordinates
        words = [str(c) for c in commands]
        while words:
            count = arity[words[0]]
            given = words[1:count + 1]
            given[:positions.get(words[0], 0)] = map(self._pointer_coordinate, given[:positions.get(words[0], 0)])
            line = " ".join([words[0], *given])
            words = words[count + 1:]
            self._pointer.stdin.write((line + "\n").encode())
            self._pointer.stdin.flush()
            if self._pointer.stdout.readline().decode().strip() != "ok":
                raise RuntimeError(f"the virtual pointer failed at {line!r}")

    @staticmethod
    def _pointer_coordinate(pixels):
        return pixels

    def open_wayland_window(self, rgb, mode="target", *args):
        """A native window over the whole output (sway tiles it, KWin and mutter maximize it); its output (a
        pipe) says "press X Y BUTTON" for each click it gets. In the modes "drag" and "drag-text" (with the URI
        or the text) a press on it starts a drag, whose course it reports too."""
        process = self._spawn("wayland-window", [os.path.join(self.tools, "wayland_probe"), mode,
                                                 "%02x%02x%02x" % rgb, *args], stdout=subprocess.PIPE,
                              bufsize=0)  # unbuffered: a line read never holds back the next from select
        if process.stdout.readline().decode().strip() != "ready":
            raise RuntimeError("the Wayland window did not appear")
        wait_until(lambda: self.pixel(SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2) == rgb, 20, "the Wayland window shown")
        return process


class WaylandSession(CompositorSession):
    """Headless sway."""

    def __init__(self, tools, scale=1, **options):
        super().__init__(tools, scale, **options)
        self.sway_socket = None

    def _start_compositor(self):
        if not shutil.which("sway") or not shutil.which("grim"):
            raise CannotStart("sway or grim is not installed")
        folder, runtime = self._compositor_folder("sway")
        ready = os.path.join(folder, "ready")
        config = os.path.join(self.dir, "sway.conf")
        me = pwd.getpwuid(os.geteuid()).pw_name
        with open(config, "w") as f:
            f.write(f"output HEADLESS-1 resolution {SCREEN_WIDTH}x{SCREEN_HEIGHT} position 0 0 scale {self.scale} "
                    f"bg #{'%02x%02x%02x' % BACKGROUND} solid_color\n"
                    "xwayland enable\n"
                    "default_border none\n"
                    "focus_follows_mouse no\n"
                    # Writes what a client needs once the compositor runs; the X server takes this user's clients.
                    f"exec sh -c 'xhost +si:localuser:{me} >/dev/null; "
                    f"echo \"$WAYLAND_DISPLAY $DISPLAY $SWAYSOCK\" > {ready}.part && mv {ready}.part {ready}'\n")
        os.chmod(config, 0o644)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": folder, "XDG_RUNTIME_DIR": runtime,
               "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman",
               "WLR_HEADLESS_OUTPUTS": "1", "LANG": "C.UTF-8"}
        sway = self._spawn("sway", ["sway", "-c", config], env=env, cwd=folder, **self._as_compositor_user())
        said = self._ready_words(sway, ready, "sway")
        if len(said) != 3:
            # wlroots gives XWayland one of the displays :0 to :32; all of them can be taken on a busy machine.
            raise RuntimeError("sway runs without XWayland: " + self._tail("sway"))
        wayland, display, socket = said
        self.wayland_display = os.path.join(runtime, wayland)
        self.display = display
        self.sway_socket = socket

    def _start_pointer(self):
        return self._spawn("pointer", [os.path.join(self.tools, "wayland_pointer"), str(SCREEN_WIDTH),
                                       str(SCREEN_HEIGHT)], stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def env(self):
        env = super().env()
        if self.sway_socket:
            env["SWAYSOCK"] = self.sway_socket
        return env

    def _grab_points(self, x, y, width, height):
        done = subprocess.run(["grim", "-t", "ppm", "-g", f"{x},{y} {width}x{height}", "-"], env=self.env(),
                              check=True, timeout=60, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        data = done.stdout
        # P6, width, height, maxval, each followed by one whitespace byte.
        fields, at = [], 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            start = at
            while not data[at:at + 1].isspace():
                at += 1
            fields.append(data[start:at])
        at += 1
        w, h = int(fields[1]), int(fields[2])
        pixels = data[at:at + 3 * w * h]
        return [[tuple(pixels[3 * (row * w + i):3 * (row * w + i) + 3]) for i in range(w)] for row in range(h)]

    def screenshot(self, path):
        subprocess.run(["grim", path], env=self.env(), check=True, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path


SwaySession = WaylandSession


# KWin's bus lets the tests' user in beside KWin's, so that the tests ask for its screenshots themselves.
KWIN_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="{user}"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""
# KWin offers its fake input only to a program that a desktop file names and asks for it.
POINTER_ENTRY = """[Desktop Entry]
Type=Application
Name=Nolta test pointer
Exec={exec}
NoDisplay=true
X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input
"""
# QImage's formats of 32-bit pixels in memory order B, G, R, A (RGB32, ARGB32, ARGB32_Premultiplied).
QIMAGE_BGRA = (4, 5, 6)


class KWinSession(CompositorSession):
    """KWin 5.27 with its virtual backend and XWayland."""

    def __init__(self, tools, scale=1, **options):
        super().__init__(tools, scale, **options)
        self.kwin_bus = None
        self._screenshots = None
        self._gio = None

    def _start_compositor(self):
        found = shutil.which("kwin_wayland")
        if not found:
            raise CannotStart("kwin_wayland is not installed")
        try:
            import gi
            gi.require_version("Gio", "2.0")
            from gi.repository import Gio, GLib
        except (ImportError, ValueError) as error:
            raise CannotStart(f"no GIO for Python to take KWin's screenshots: {error}") from None
        self._gio = (Gio, GLib)
        folder, runtime = self._compositor_folder("kwin")
        as_kwin = self._as_compositor_user()
        # Copies without the packaged binary's file capability, which an unprivileged start cannot take up.
        kwin = os.path.join(folder, "kwin_wayland")
        pointer = os.path.join(folder, "wayland_pointer")
        for source, copy in ((found, kwin), (os.path.join(self.tools, "wayland_pointer"), pointer)):
            shutil.copyfile(source, copy)
            os.chmod(copy, 0o755)
        applications = os.path.join(folder, "data", "applications")
        os.makedirs(applications)
        with open(os.path.join(applications, "nolta-test-pointer.desktop"), "w") as f:
            f.write(POINTER_ENTRY.format(exec=pointer))
        for sub in ("data", "config", "cache"):
            os.makedirs(os.path.join(folder, sub), exist_ok=True)
        if self.compositor_user:
            for root, dirs, files in os.walk(folder):
                for name in dirs + files:
                    os.chown(os.path.join(root, name), self.compositor_user.pw_uid, self.compositor_user.pw_gid)

        me = pwd.getpwuid(os.geteuid()).pw_name
        bus_config = os.path.join(self.dir, "kwin-bus.conf")
        with open(bus_config, "w") as f:
            f.write(KWIN_BUS_CONFIG.format(socket=os.path.join(runtime, "bus"), user=me))
        os.chmod(bus_config, 0o644)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": folder, "XDG_RUNTIME_DIR": runtime,
               "XDG_DATA_HOME": os.path.join(folder, "data"), "XDG_CONFIG_HOME": os.path.join(folder, "config"),
               "XDG_CACHE_HOME": os.path.join(folder, "cache"), "LANG": "C.UTF-8"}
        bus = self._spawn("kwin-bus", ["dbus-daemon", "--nofork", "--nopidfile", "--config-file", bus_config,
                                       "--print-address=1"], env=env, cwd=folder, stdout=subprocess.PIPE,
                          **as_kwin)
        self.kwin_bus = bus.stdout.readline().decode().strip()
        if not self.kwin_bus:
            raise CannotStart("KWin's dbus-daemon did not start")

        ready = os.path.join(folder, "ready")
        env.update({"DBUS_SESSION_BUS_ADDRESS": self.kwin_bus, "KWIN_WAYLAND_NO_PERMISSION_CHECKS": "1",
                    "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS": "1"})
        # KWin starts the command once its Wayland and X servers run; the X server takes this user's clients.
        announce = (f"sh -c 'xhost +si:localuser:{me} >/dev/null; "
                    f"echo \"$WAYLAND_DISPLAY $DISPLAY\" > {ready}.part && mv {ready}.part {ready}'")
        # Its output's size in points: 1920 × 1080 pixels at any scale.
        process = self._spawn("kwin", [kwin, "--virtual", "--xwayland", "--width", str(SCREEN_WIDTH // self.scale),
                                       "--height", str(SCREEN_HEIGHT // self.scale), "--scale", str(self.scale),
                                       "--socket", "wayland-nolta", "--no-lockscreen", "--no-global-shortcuts",
                                       announce], env=env, cwd=folder, **as_kwin)
        said = self._ready_words(process, ready, "kwin")
        if len(said) != 2:
            raise RuntimeError("KWin runs without XWayland: " + self._tail("kwin"))
        self.wayland_display = os.path.join(runtime, said[0])
        self.display = said[1]
        self._pointer_program = pointer
        self._kwin_env = env

    def _start_pointer(self):
        # As KWin's user: KWin finds the program by the link /proc/PID/exe, which it can read only then.
        env = {"PATH": self._kwin_env["PATH"], "HOME": self._kwin_env["HOME"],
               "XDG_RUNTIME_DIR": self._kwin_env["XDG_RUNTIME_DIR"], "WAYLAND_DISPLAY": self.wayland_display}
        return self._spawn("pointer", [self._pointer_program, str(SCREEN_WIDTH), str(SCREEN_HEIGHT)], env=env,
                           stdin=subprocess.PIPE, stdout=subprocess.PIPE, **self._as_compositor_user())

    def _pointer_coordinate(self, pixels):
        # KWin's fake input moves in points.
        return repr(float(pixels) / self.scale)

    def close(self):
        if self._screenshots:
            self._screenshots.close_sync(None)
            self._screenshots = None
        super().close()

    def _capture(self, x, y, width, height):
        """KWin's composed pixels of the rectangle in points: (width, height, stride, bytes) in B, G, R, A."""
        Gio, GLib = self._gio
        if self._screenshots is None:
            self._screenshots = Gio.DBusConnection.new_for_address_sync(
                self.kwin_bus, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        read_end, write_end = os.pipe()
        fds = Gio.UnixFDList.new()
        index = fds.append(write_end)
        os.close(write_end)
        chunks = []
        # Read while KWin writes: a whole screen does not fit into a pipe.
        reader = threading.Thread(target=lambda: chunks.extend(iter(lambda: os.read(read_end, 1 << 20), b"")))
        reader.start()
        try:
            options = {"native-resolution": GLib.Variant("b", True)}
            reply, _ = self._screenshots.call_with_unix_fd_list_sync(
                "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureArea",
                GLib.Variant("(iiuua{sv}h)", (x, y, width, height, options, index)),
                GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 30000, fds, None)
            fds = None  # our copy of the write end goes with it, so the reader sees the end
        finally:
            del fds
            reader.join(30)
            os.close(read_end)
        results = reply.unpack()[0]
        if results.get("type") != "raw" or results.get("format") not in QIMAGE_BGRA:
            raise RuntimeError(f"KWin's screenshot came in an unknown form: {results}")
        return results["width"], results["height"], results["stride"], b"".join(chunks)

    def _grab_points(self, x, y, width, height):
        w, h, stride, data = self._capture(x, y, width, height)
        return [[(data[at + 2], data[at + 1], data[at]) for at in range(row * stride, row * stride + 4 * w, 4)]
                for row in range(h)]

    def screenshot(self, path):
        w, h, stride, data = self._capture(0, 0, SCREEN_WIDTH // self.scale, SCREEN_HEIGHT // self.scale)
        rows = b"".join(data[row * stride:row * stride + 4 * w] for row in range(h))
        subprocess.run(["convert", "-size", f"{w}x{h}", "-depth", "8", "bgra:-", "-alpha", "off", path],
                       input=rows, check=True, timeout=60, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path
