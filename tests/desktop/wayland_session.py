"""A private Wayland desktop: headless sway with XWayland, a 1920 × 1080 output, a pointer of its own
(the compositor's virtual-pointer protocol), screenshots with grim, and the rest of a session as in
nolta_session (D-Bus, HOME and XDG folders). sway refuses to run as root: run by root, the compositor
runs as the unprivileged user `nobody`, with its own XDG_RUNTIME_DIR, and lets root's clients onto its
X server."""

import os
import pwd
import shutil
import subprocess
import time

from nolta_session import BACKGROUND, SCREEN_HEIGHT, SCREEN_WIDTH, Session, wait_until

UNPRIVILEGED = "nobody"


class CannotStart(Exception):
    """The compositor cannot run on this machine."""


class WaylandSession(Session):
    CannotStart = CannotStart

    def __init__(self, tools, scale=1, **options):
        super().__init__(tools, compositor=False, window_manager=False, **options)
        self.scale = scale  # the output's: its logical size is 1920 × 1080 divided by it
        self.wayland_display = None
        self.sway_socket = None
        self._pointer = None

    def start(self):
        if not shutil.which("sway") or not shutil.which("grim"):
            raise CannotStart("sway or grim is not installed")
        self._start_sway()
        self._pointer = self._spawn("pointer", [os.path.join(self.tools, "wayland_pointer"), str(SCREEN_WIDTH),
                                                str(SCREEN_HEIGHT)], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        if self.with_bus:
            self._start_bus()

    def _start_sway(self):
        # The compositor's own folder, where only it may write; the session folder it must pass through.
        os.chmod(self.dir, 0o711)
        folder = os.path.join(self.dir, "sway")
        runtime = os.path.join(folder, "runtime")
        os.makedirs(runtime, mode=0o700)
        try:
            user = pwd.getpwnam(UNPRIVILEGED) if os.geteuid() == 0 else None
        except KeyError:
            raise CannotStart(f"no user {UNPRIVILEGED} to run sway as") from None
        if user:
            for path in (folder, runtime):
                os.chown(path, user.pw_uid, user.pw_gid)
        os.chmod(folder, 0o755)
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
        extra = {"user": user.pw_uid, "group": user.pw_gid, "extra_groups": []} if user else {}
        sway = self._spawn("sway", ["sway", "-c", config], env=env, cwd=folder, **extra)
        deadline = time.monotonic() + 30
        while not os.path.exists(ready):
            if sway.poll() is not None or time.monotonic() > deadline:
                raise CannotStart("sway did not start: " + self._tail("sway"))
            time.sleep(0.05)
        with open(ready) as f:
            said = f.read().split()
        if len(said) != 3:
            # wlroots gives XWayland one of the displays :0 to :32; all of them can be taken on a busy machine.
            raise RuntimeError("sway runs without XWayland: " + self._tail("sway"))
        wayland, display, socket = said
        self.wayland_display = os.path.join(runtime, wayland)
        self.display = display
        self.sway_socket = socket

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
            env["SWAYSOCK"] = self.sway_socket
            env["QT_QPA_PLATFORM"] = "xcb"  # Nolta as an X11 client of XWayland
        return env

    # -- looking and touching ------------------------------------------------------------------------

    def grab(self, x, y, width, height):
        """The screen's pixels in the rectangle as rows of (R, G, B), as the compositor composed them, in the
        output's pixels (grim's rectangle is in points: the output's pixels divided by its scale)."""
        scale = self.scale
        left, top = x // scale, y // scale
        right, bottom = -(-(x + width) // scale), -(-(y + height) // scale)
        rows = self._grab_points(left, top, right - left, bottom - top)
        return [row[x - left * scale:x - left * scale + width] for row in rows[y - top * scale:y - top * scale + height]]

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

    def probe(self, line):
        words = line.split()
        if words[0] == "pixel":
            return "%d %d %d" % self.grab(int(words[1]), int(words[2]), 1, 1)[0][0]
        if words[0] == "row":
            y, x0, x1 = map(int, words[1:])
            return " ".join("%02x%02x%02x" % rgb for rgb in self.grab(x0, y, x1 - x0, 1)[0])
        return super().probe(line)  # the X server's windows, XWayland's here

    def pointer(self, *commands):
        """The commands of xtest_pointer (move, down, up, sleep, glide), through the virtual pointer."""
        arity = {"move": 2, "down": 1, "up": 1, "sleep": 1, "glide": 5}
        words = [str(c) for c in commands]
        while words:
            count = arity[words[0]]
            line = " ".join(words[:count + 1])
            words = words[count + 1:]
            self._pointer.stdin.write((line + "\n").encode())
            self._pointer.stdin.flush()
            if self._pointer.stdout.readline().decode().strip() != "ok":
                raise RuntimeError(f"the virtual pointer failed at {line!r}")

    def screenshot(self, path):
        subprocess.run(["grim", path], env=self.env(), check=True, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    def open_wayland_window(self, rgb, mode="target", *args):
        """A native window that the compositor tiles over the whole output; its output (a pipe) says
        "press X Y BUTTON" for each click it gets. In the modes "drag" and "drag-text" (with the URI or the
        text) a press on it starts a drag, whose course it reports too."""
        process = self._spawn("wayland-window", [os.path.join(self.tools, "wayland_probe"), mode,
                                                 "%02x%02x%02x" % rgb, *args], stdout=subprocess.PIPE,
                              bufsize=0)  # unbuffered: a line read never holds back the next from select
        if process.stdout.readline().decode().strip() != "ready":
            raise RuntimeError("the Wayland window did not appear")
        wait_until(lambda: self.pixel(SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2) == rgb, 20, "the Wayland window shown")
        return process
