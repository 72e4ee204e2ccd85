"""Desktop tests of the relay process: /usr/bin/perl playback-relay.pl PlaybackRelay.so against real mpv
players on a private session bus.

    relay_stream_test.py <share dir> [unittest arguments]
"""

import base64
import ctypes
import json
import os
import queue
import re
import signal
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hung_player  # noqa: E402
import mpris_session  # noqa: E402
from mpris_session import wait_until  # noqa: E402

RELAY_DIR = None
TRACK_KEYS = ["album", "artist", "artwork", "duration", "elapsed", "pid", "playing", "rate", "timestamp", "title"]
# The relay polls every 2 s; three intervals of silence show that polls of unchanged playback stay quiet.
QUIET_SECONDS = 6.5


class Relay:
    """The relay process with its lines read as they arrive."""

    def __init__(self, session, command_prefix=()):
        self.lines = queue.Queue()
        self.process = session.spawn(
            [*command_prefix, "/usr/bin/perl", os.path.join(RELAY_DIR, "playback-relay.pl"),
             os.path.join(RELAY_DIR, "PlaybackRelay.so")],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in self.process.stdout:
            self.lines.put(raw)

    def next_line(self, timeout):
        """The next raw line, or None when none came within `timeout` seconds."""
        try:
            return self.lines.get(timeout=timeout)
        except queue.Empty:
            return None

    def wait_for(self, predicate, timeout=30.0, what="line"):
        """Reads lines until one (decoded) satisfies `predicate`; returns (raw, decoded)."""
        deadline = time.monotonic() + timeout
        seen = []
        while time.monotonic() < deadline:
            raw = self.next_line(max(0.0, deadline - time.monotonic()))
            if raw is None:
                break
            line = json.loads(raw)
            if predicate(line):
                return raw, line
            seen.append(raw[:200])
        raise AssertionError("no %s within %.0f s; saw %r" % (what, timeout, seen))

    def lines_within(self, seconds):
        """Every line that arrives in the next `seconds` seconds."""
        deadline = time.monotonic() + seconds
        lines = []
        while (remaining := deadline - time.monotonic()) > 0:
            raw = self.next_line(remaining)
            if raw is not None:
                lines.append(raw)
        return lines


def is_track(title):
    return lambda line: line.get("title") == title


# Far below the 25 s a call to a hung player waits, and generous for a loaded machine.
NOT_HELD_UP = 3.0


class RelayStreamTest(unittest.TestCase):
    def setUp(self):
        self.session = mpris_session.Session()
        self.addCleanup(self.session.close)

    def start_relay(self, **kwargs):
        relay = Relay(self.session, **kwargs)
        self.addCleanup(self.assertRelaySilentOnStderr, relay)
        return relay

    def assertRelaySilentOnStderr(self, relay):
        if relay.process.poll() is None:
            relay.process.terminate()
        relay.process.wait(timeout=10)
        relay.reader.join(timeout=10)
        relay.process.stdout.close()
        with relay.process.stderr:
            self.assertEqual(relay.process.stderr.read(), b"", "the relay never writes to standard error")

    def test_track_line_carries_every_key_and_the_cover_then_polls_stay_quiet(self):
        player = self.session.start_player()
        relay = self.start_relay()
        raw, line = relay.wait_for(is_track("First / Song"), what="track line")

        self.assertEqual(sorted(line), TRACK_KEYS)
        self.assertEqual([key for key, _ in json.loads(raw, object_pairs_hook=lambda pairs: pairs)], TRACK_KEYS,
                         "keys in ascending order")
        self.assertIn(rb'"title":"First \/ Song"', raw)
        self.assertIsNone(re.search(rb"(?<!\\)/", raw), "every slash is escaped, the cover's too")
        self.assertTrue(raw.endswith(b"}\n") and b": " not in raw and b", " not in raw, "compact")
        self.assertEqual((line["artist"], line["album"], line["playing"], line["rate"]), ("Alice", "Album A", 1, 1))
        self.assertEqual(line["pid"], player.pid)
        self.assertAlmostEqual(line["duration"], mpris_session.TRACK_SECONDS, delta=0.5)
        self.assertGreaterEqual(line["elapsed"], 0)
        self.assertAlmostEqual(line["timestamp"], time.time(), delta=30)
        cover = os.path.join(os.path.dirname(self.session.tracks[0]), "cover.png")
        with open(cover, "rb") as f:
            self.assertEqual(base64.b64decode(line["artwork"], validate=True), f.read())

        # The line after the cover differs from it only by leaving the cover out; then nothing while the
        # track plays on unchanged.
        later = relay.lines_within(QUIET_SECONDS)
        self.assertLessEqual(len(later), 1, later)
        if later:
            without_cover = dict(line)
            del without_cover["artwork"]
            self.assertEqual(json.loads(later[0]), without_cover)

    def test_a_local_track_without_published_art_carries_its_embedded_picture(self):
        # mpv publishes no mpris:artUrl for a picture inside the file: the relay reads it from xesam:url's file.
        folder = os.path.join(self.session.folder, "embedded")
        os.makedirs(folder)
        picture = os.path.join(folder, "picture.png")
        track = os.path.join(folder, "tagged.mp3")
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "color=c=0xc03050:s=64x64", "-frames:v", "1", picture], check=True)
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=440:duration=60", "-i", picture, "-map", "0:a", "-map", "1:v",
                        "-c:v", "copy", "-disposition:v", "attached_pic", "-id3v2_version", "3",
                        "-metadata", "title=Embedded", "-metadata", "artist=Carol", track], check=True)
        os.rename(picture, os.path.join(self.session.folder, "picture.png"))  # nothing beside the track
        self.session.start_player([track])
        relay = self.start_relay()
        _, line = relay.wait_for(lambda l: l.get("title") == "Embedded" and "artwork" in l, what="line with cover")
        with open(os.path.join(self.session.folder, "picture.png"), "rb") as f:
            self.assertEqual(base64.b64decode(line["artwork"], validate=True), f.read())

    def test_pause_seek_and_quit_each_give_their_line(self):
        player = self.session.start_player()
        relay = self.start_relay()
        relay.wait_for(lambda l: l.get("title") == "First / Song" and l["playing"] == 1, what="playing line")

        self.session.playerctl(player.player_name, "pause")
        _, paused = relay.wait_for(lambda l: l.get("playing") == 0, what='"playing":0 line')
        self.assertEqual(paused["title"], "First / Song")

        self.session.playerctl(player.player_name, "position", "30")
        _, seeked = relay.wait_for(lambda l: abs(l.get("elapsed", -100) - 30) < 1.5, what="line after the seek")
        self.assertEqual(seeked["playing"], 0)
        self.assertEqual(relay.lines_within(QUIET_SECONDS), [], "one line per seek")

        player.terminate()
        player.wait(timeout=10)
        raw, _ = relay.wait_for(lambda l: "empty" in l, what="empty line")
        self.assertEqual(raw, b'{"empty":true}\n')

    def test_reports_the_player_that_most_recently_started_playing(self):
        first = self.session.start_player([self.session.tracks[0]])
        relay = self.start_relay()
        relay.wait_for(is_track("First / Song"), what="first player's track")

        second = self.session.start_player([self.session.tracks[1]])
        _, line = relay.wait_for(is_track("Second"), what="second player's track")
        self.assertEqual((line["pid"], line["playing"]), (second.pid, 1))

        self.session.playerctl(second.player_name, "pause")
        _, line = relay.wait_for(is_track("First / Song"), what="back to the player that still plays")
        self.assertEqual((line["pid"], line["playing"]), (first.pid, 1))

    def start_hung_player(self, instance):
        """A player that owns its name and never answers, waited for until the name is on the bus."""
        before = set(self.session.player_names())
        self.session.spawn([sys.executable, hung_player.__file__, instance])
        wait_until(lambda: set(self.session.player_names()) - before, what="the hung player's name")

    def start_orphanable_relay(self):
        """The relay under a shell whose death orphans it, adopted as a desktop's service manager would (its
        parent id then never becomes 1); returns the relay, the shell's pid and the relay's pid."""
        PR_SET_CHILD_SUBREAPER = 36
        libc = ctypes.CDLL(None, use_errno=True)
        self.assertEqual(libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0)
        self.addCleanup(libc.prctl, PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0)
        relay = self.start_relay(command_prefix=("/bin/sh", "-c", 'echo "$$"; "$@" & echo "$!"; wait', "sh"))
        return relay, int(relay.next_line(30)), int(relay.next_line(30))

    def assertExitsSoonAfterItsParentIsKilled(self, relay, parent_pid, relay_pid):
        os.kill(parent_pid, signal.SIGKILL)
        killed = time.monotonic()
        relay.process.wait(timeout=10)  # the shell

        def relay_status():
            try:
                pid, status = os.waitpid(relay_pid, os.WNOHANG)
            except ChildProcessError:  # not adopted yet
                return None
            return (pid, status) if pid == relay_pid else None

        _, status = wait_until(relay_status, timeout=30, interval=0.01, what="the relay to exit")
        self.assertLessEqual(time.monotonic() - killed, 2.5)
        self.assertTrue(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, status)

    def test_exits_with_status_0_soon_after_its_parent_is_killed(self):
        self.session.start_player()
        relay, parent_pid, relay_pid = self.start_orphanable_relay()
        relay.wait_for(is_track("First / Song"), what="track line")
        self.assertExitsSoonAfterItsParentIsKilled(relay, parent_pid, relay_pid)

    def test_hung_players_hold_up_neither_a_healthy_players_lines_nor_the_orphan_check(self):
        player = self.session.start_player()
        self.start_hung_player("hung1")
        self.start_hung_player("hung2")
        relay, parent_pid, relay_pid = self.start_orphanable_relay()
        _, line = relay.wait_for(is_track("First / Song"), timeout=NOT_HELD_UP, what="the healthy player's line")
        self.assertEqual(line["pid"], player.pid)

        self.start_hung_player("hung3")  # appears while the relay runs
        self.session.playerctl(player.player_name, "pause")
        relay.wait_for(lambda l: l.get("playing") == 0, timeout=NOT_HELD_UP, what='"playing":0 line')
        self.assertExitsSoonAfterItsParentIsKilled(relay, parent_pid, relay_pid)

    def test_ends_with_status_0_when_its_bus_goes_away(self):
        self.session.start_player()
        relay = self.start_relay()
        relay.wait_for(is_track("First / Song"), what="track line")
        self.session.bus.terminate()
        self.assertEqual(relay.process.wait(timeout=30), 0)

    def test_returns_at_once_without_output_when_there_is_no_session_bus(self):
        env = dict(self.session.env)
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(self.session.folder, "no-such-bus")
        result = subprocess.run(
            ["/usr/bin/perl", os.path.join(RELAY_DIR, "playback-relay.pl"), os.path.join(RELAY_DIR, "PlaybackRelay.so")],
            env=env, capture_output=True, timeout=30)
        self.assertEqual((result.stdout, result.stderr), (b"", b""))


if __name__ == "__main__":
    RELAY_DIR = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
