"""A private GNOME desktop: headless mutter with a 1920 × 1080 virtual monitor and XWayland, on a D-Bus session
bus and a PipeWire of its own. mutter's remote-desktop API moves the pointer and its screen cast shows the
screen (mutter_remote.py, on mutter's bus). As the sway session does, run by root it all runs as `nobody`;
Nolta and the tests' windows stay root's clients, on the session's own bus."""

import glob
import os
import pwd
import shutil
import subprocess

from nolta_session import SCREEN_HEIGHT, SCREEN_WIDTH, wait_until
from wayland_session import CannotStart, CompositorSession

PIPEWIRE_PLUGIN = "/usr/lib/*/gstreamer-1.0/libgstpipewire.so"  # gstreamer1.0-pipewire
REMOTE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mutter_remote.py")
PYTHON = "/usr/bin/python3"  # Debian's, with gi and GStreamer's bindings


class MutterSession(CompositorSession):
    def __init__(self, tools, **options):
        super().__init__(tools, scale=1, **options)
        self.folder = None
        self.mutter_bus = None

    def _start_compositor(self):
        for program in ("mutter", "pipewire", "wireplumber", "dbus-daemon", "xhost"):
            if not shutil.which(program):
                raise CannotStart(f"{program} is not installed")
        if not glob.glob(PIPEWIRE_PLUGIN):
            raise CannotStart("GStreamer's PipeWire source is not installed")
        folder, runtime = self._compositor_folder("mutter")
        self.folder = folder
        as_mutter = self._as_compositor_user()
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": folder, "XDG_RUNTIME_DIR": runtime,
               "LANG": "C.UTF-8"}
        bus = self._spawn("mutter-bus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                         "--address=unix:path=" + os.path.join(runtime, "bus"), "--print-address=1"],
                          env=env, cwd=folder, stdout=subprocess.PIPE, **as_mutter)
        self.mutter_bus = bus.stdout.readline().decode().strip()
        if not self.mutter_bus:
            raise CannotStart("mutter's dbus-daemon did not start: " + self._tail("mutter-bus"))
        env["DBUS_SESSION_BUS_ADDRESS"] = self.mutter_bus
        # The screen cast's streams go through PipeWire, which WirePlumber links.
        pipewire = self._spawn("pipewire", ["pipewire"], env=env, cwd=folder, **as_mutter)
        wait_until(lambda: os.path.exists(os.path.join(runtime, "pipewire-0")) or pipewire.poll() is not None,
                   20, "PipeWire's socket")
        if pipewire.poll() is not None:
            raise CannotStart("PipeWire did not start: " + self._tail("pipewire"))
        self._spawn("wireplumber", ["wireplumber"], env=env, cwd=folder, **as_mutter)

        ready = os.path.join(folder, "ready")
        # mutter's one client, started once XWayland runs: it lets this user onto the X server, says where the
        # displays are and stays, since mutter ends with it.
        client = (f"{self._allow_me()}; echo \"$WAYLAND_DISPLAY $DISPLAY\" > {ready}.part && "
                  f"mv {ready}.part {ready}; exec sleep 1000000")
        mutter = self._spawn("mutter", ["mutter", "--headless", "--wayland", "--virtual-monitor",
                                        f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}", "--wayland-display", "wayland-nolta",
                                        "--", "sh", "-c", client], env=env, cwd=folder, **as_mutter)
        said = self._ready_words(mutter, ready, "mutter")
        if len(said) != 2:
            raise RuntimeError("mutter runs without XWayland: " + self._tail("mutter"))
        self.wayland_display = os.path.join(runtime, said[0])
        self.display = said[1]
        self._mutter_env = env

    @staticmethod
    def _allow_me():
        return f"xhost +si:localuser:{pwd.getpwuid(os.geteuid()).pw_name} >/dev/null"

    def _start_pointer(self):
        # On mutter's bus and beside its PipeWire, as mutter's user; a copy in mutter's folder, which that user
        # can read wherever the tests lie.
        remote = os.path.join(self.folder, "mutter_remote.py")
        shutil.copyfile(REMOTE, remote)
        os.chmod(remote, 0o644)
        remote = self._spawn("remote", [PYTHON, remote], env=self._mutter_env, cwd=self.folder,
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, **self._as_compositor_user())
        if remote.stdout.readline().decode().strip() != "ready":
            raise RuntimeError("mutter's remote desktop did not start: " + self._tail("remote"))
        return remote

    # -- looking and touching ------------------------------------------------------------------------

    def _remote(self, line):
        self._pointer.stdin.write((line + "\n").encode())
        self._pointer.stdin.flush()
        if self._pointer.stdout.readline().decode().strip() != "ok":
            raise RuntimeError(f"mutter's remote desktop failed at {line!r}: " + self._tail("remote"))

    def _grab_points(self, x, y, width, height):
        self._remote(f"grab {x} {y} {width} {height}")
        words = self._pointer.stdout.readline().decode().split()
        pixels = [tuple(int(word[i:i + 2], 16) for i in (0, 2, 4)) for word in words]
        return [pixels[row * width:(row + 1) * width] for row in range(height)]

    def screenshot(self, path):
        # Written where the remote's user may write, then moved to where the caller wants it.
        shot = os.path.join(self.folder, "screenshot.png")
        self._remote(f"png {shot}")
        shutil.move(shot, path)
        return path
