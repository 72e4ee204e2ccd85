"""A private D-Bus session with real MPRIS players (mpv and its MPRIS plugin) for the relay's desktop tests.

As a program it runs a command inside such a session:
    mpris_session.py -- <program> [arguments]
with DBUS_SESSION_BUS_ADDRESS set and NOLTA_TEST_TRACKS naming a folder of tagged tracks beside a cover.png.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

MPV_MPRIS = "/usr/lib/mpv-mpris/mpris.so"

TRACKS = [
    # file, title, artist, album, tone in Hz
    ("t1.ogg", "First / Song", "Alice", "Album A", 440),
    ("t2.ogg", "Second", "Bob", "Album B", 660),
]
TRACK_SECONDS = 120


def wait_until(predicate, timeout=30.0, interval=0.05, what="condition"):
    """Polls `predicate` until it returns something true; fails after a generous deadline."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(interval)


def make_tracks(folder):
    """Tagged tracks and a sidecar cover.png (the MPRIS plugin publishes only sidecar covers)."""
    os.makedirs(folder, exist_ok=True)
    for name, title, artist, album, tone in TRACKS:
        subprocess.run(
            ["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
             "-i", "sine=frequency=%d:duration=%d" % (tone, TRACK_SECONDS),
             "-metadata", "title=" + title, "-metadata", "artist=" + artist, "-metadata", "album=" + album,
             os.path.join(folder, name)], check=True)
    subprocess.run(
        ["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=c=0x3366cc:s=96x96",
         "-frames:v", "1", os.path.join(folder, "cover.png")], check=True)
    return [os.path.join(folder, t[0]) for t in TRACKS]


class Session:
    """A dbus-daemon of its own in a temporary folder; players and programs started through it share it."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="nolta-relay-")
        self.processes = []
        socket = os.path.join(self.folder, "bus")
        self.env = dict(os.environ)
        self.env.update({
            "HOME": self.folder,
            "XDG_RUNTIME_DIR": self.folder,
            "XDG_CONFIG_HOME": os.path.join(self.folder, "config"),
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + socket,
        })
        self.env.pop("DISPLAY", None)
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket,
             "--print-address=1"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self.env)
        self.bus.stdout.readline()  # printed once the bus listens
        self._tracks = None

    @property
    def tracks(self):
        if self._tracks is None:
            self._tracks = make_tracks(os.path.join(self.folder, "music"))
        return self._tracks

    def spawn(self, command, **kwargs):
        process = subprocess.Popen(command, env=kwargs.pop("env", self.env), **kwargs)
        self.processes.append(process)
        return process

    def start_player(self, files=None, extra=()):
        """mpv playing `files` (default: all tracks), waited for until its MPRIS name is on the bus."""
        before = set(self.player_names())
        process = self.spawn(
            ["mpv", "--no-config", "--script=" + MPV_MPRIS, "--no-terminal", "--vo=null", "--ao=null",
             "--loop-playlist=inf", *extra, *(files or self.tracks)],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def new_name():
            names = sorted(set(self.player_names()) - before)
            return names[0] if names else None

        name = wait_until(new_name, what="the player's MPRIS name")
        # Playing for real, past the file's start-up.
        wait_until(lambda: self.playerctl(name, "status") == "Playing" and self.position(name) > 0.5,
                   what=name + " playing")
        process.player_name = name
        return process

    def player_names(self):
        result = subprocess.run(["playerctl", "--list-all"], env=self.env, capture_output=True, text=True)
        return [line.strip() for line in result.stdout.splitlines() if line.strip()]

    def playerctl(self, player, *arguments):
        result = subprocess.run(["playerctl", "-p", player, *arguments], env=self.env, capture_output=True,
                                text=True)
        return result.stdout.strip()

    def position(self, player):
        try:
            return float(self.playerctl(player, "position"))
        except ValueError:
            return 0.0

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.bus.terminate()
        self.bus.wait()
        self.bus.stdout.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def main(argv):
    if "--" not in argv:
        sys.stderr.write(__doc__)
        return 2
    command = argv[argv.index("--") + 1:]
    session = Session()
    try:
        env = dict(session.env)
        env["NOLTA_TEST_TRACKS"] = os.path.dirname(session.tracks[0])
        return subprocess.call(command, env=env)
    finally:
        session.close()


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(main(sys.argv))
