#!/usr/bin/python3
"""Nolta listening to a real audio server: a PulseAudio user server of the test's own on a private socket
with a null sink, mpv playing a tone into it through that server and publishing it over MPRIS. Each case
starts its own virtual session (see desktop_tests.py) and checks the file log and the closed notch.

    audio_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR]

With NOLTA_DESKTOP_SHOTS naming a folder, the cases leave screenshots there for a person to look at.
"""

import os
import re
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import desktop_tests  # noqa: E402
from desktop_tests import AWAY, DEADLINE, MID_X, NOTCH_HEIGHT, Desktop, is_black  # noqa: E402
from nolta_session import holds_for, wait_until  # noqa: E402

MPV_MPRIS = "/usr/lib/mpv-mpris/mpris.so"
TONE_PEAK = 0.5
START_48K = "Tap gestartet: 48000.0 Hz, 2 Kanäle, interleaved=true"
REBUILD = "Pegel: kein Ton – Tap wird neu aufgebaut"
# The watchdog's back-off grows to 60 s; a recovery may wait that long.
RECOVERY = 150

# The level meter right of the notch: the closed notch is 190 + 2 × (24 + 4) = 246 wide, the meter 26 wide
# and 8 from its right end, 12 high and centred.
LIVE_WIDTH = 190 + 2 * (NOTCH_HEIGHT + 4)
METER_X0 = MID_X - LIVE_WIDTH // 2 + LIVE_WIDTH - 8 - 26
METER_X1 = METER_X0 + 26
METER_ROWS = range(6, 18)


def make_tone(folder):
    """A tagged track whose peak is 0.5 in every 20 ms and whose spectrum changes every 0.3 s (110 Hz, then
    1 kHz), so the bars have something to follow."""
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "ton.flac")
    wave = "0.5*sin(2*PI*t*if(lt(mod(t\\,0.6)\\,0.3)\\,110\\,1000))"
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
                    "-i", "aevalsrc=%s|%s:s=48000:d=600" % (wave, wave), "-metadata", "title=Ton",
                    "-metadata", "artist=Nolta", "-c:a", "flac", path], check=True, timeout=120)
    return path


class Pulse:
    """A PulseAudio user server on a private socket with the null sink "Lautsprecher" at 48 kHz stereo."""

    def __init__(self, session):
        self.s = session
        self.dir = os.path.join(session.dir, "pulse")
        self.socket = os.path.join(self.dir, "native")
        for sub in ("runtime", "home/.config/pulse"):
            os.makedirs(os.path.join(self.dir, sub), exist_ok=True)
        # Sinks keep the rate they were made with: the player follows a new default output, and a sink
        # may otherwise switch to the player's 48 kHz.
        with open(os.path.join(self.dir, "home", ".config", "pulse", "daemon.conf"), "w") as f:
            f.write("default-sample-rate = 44100\nalternate-sample-rate = 44100\n")
        self.process = None

    def env(self):
        return {"PULSE_SERVER": "unix:" + self.socket}

    def start(self):
        env = dict(self.s.env(), XDG_RUNTIME_DIR=os.path.join(self.dir, "runtime"),
                   PULSE_RUNTIME_PATH=os.path.join(self.dir, "runtime"), HOME=os.path.join(self.dir, "home"))
        self.process = self.s._spawn("pulseaudio", [
            "pulseaudio", "-n", "--daemonize=no", "--system=false", "--exit-idle-time=-1", "--use-pid-file=no",
            "--disable-shm=yes",
            "-L", "module-null-sink sink_name=Lautsprecher rate=48000 channels=2 format=float32le",
            "-L", "module-always-sink",
            "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + self.socket], env=env)
        wait_until(lambda: self.pactl("info") is not None, DEADLINE, "the audio server")

    def kill(self):
        os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait()

    def pactl(self, *args):
        done = subprocess.run(["pactl", *args], env=dict(self.s.env(), **self.env()), capture_output=True,
                              text=True, timeout=30)
        return done.stdout if done.returncode == 0 else None

    def recording_streams(self):
        return [line for line in (self.pactl("list", "short", "source-outputs") or "").splitlines() if line]

    def player_stream(self):
        rows = [line.split()[0] for line in (self.pactl("list", "short", "sink-inputs") or "").splitlines()]
        return rows[0] if rows else None


class Audio:
    """The session with its audio server, the player and Nolta, and what Nolta's log says."""

    def __init__(self, s, nolta):
        self.s = s
        self.d = Desktop(s, nolta)
        self.pulse = Pulse(s)
        self.track = make_tone(os.path.join(s.dir, "music"))
        self.player = None

    def start(self):
        self.pulse.start()
        self.play()
        self.d.move(AWAY)
        self.d.start(env_changes=self.pulse.env())

    def play(self):
        self.player = self.s._spawn("mpv", [
            "mpv", "--no-config", "--script=" + MPV_MPRIS, "--no-terminal", "--vo=null", "--ao=pulse",
            "--loop-file=inf", self.track],
            env=dict(self.s.env(), **self.pulse.env()))
        wait_until(lambda: self.pulse.player_stream(), DEADLINE, "the player's stream")

    def playerctl(self, *args):
        subprocess.run(["playerctl", "-p", "mpv", *args], env=self.s.env(), check=True, timeout=30,
                       capture_output=True)

    def log(self):
        try:
            with open(os.path.join(self.s.state_home, "Nolta", "Nolta.log"), encoding="utf-8") as f:
                return [line.rstrip("\n")[9:] for line in f]  # without "HH:MM:SS "
        except FileNotFoundError:
            return []

    def wait_line(self, expected, after=0, timeout=DEADLINE):
        """The index of the first line from `after` on that equals (or, for a pattern, matches) `expected`."""
        def find():
            lines = self.log()
            for i in range(after, len(lines)):
                if (expected.fullmatch(lines[i]) if hasattr(expected, "fullmatch") else lines[i] == expected):
                    return i + 1
            return None
        return wait_until(find, timeout, repr(expected) + " in the log", interval=0.1) - 1

    def meter(self):
        """The pixels of the meter's rows, as one text."""
        return "|".join(self.s.probe(f"row {y} {METER_X0} {METER_X1}") for y in METER_ROWS)

    def shot(self, name):
        folder = os.environ.get("NOLTA_DESKTOP_SHOTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            self.s.screenshot(os.path.join(folder, name + ".png"))


def case_tone_moves_the_bars(s, nolta):
    """A playing tone: the tap starts on the sink's monitor at 48 kHz, the first diagnostic line carries
    the tone's peak, the bars right of the notch move; a pause longer than 4 s stops the tap, its stream
    leaves the server, and the closed notch narrows."""
    a = Audio(s, nolta)
    a.start()
    started = a.wait_line(START_48K)
    tone = a.wait_line(re.compile(r"Ton: 1 Rückrufe, Spitze (\d\.\d{3})"), started)
    peak = float(a.log()[tone].rsplit(" ", 1)[1])
    assert abs(peak - TONE_PEAK) < 0.02, f"peak {peak}, the tone's is {TONE_PEAK}"
    assert _monitor_of_stream(a) == "Lautsprecher.monitor", a.pulse.recording_streams()
    # The tap's first samples may come before the widened notch is drawn.
    wait_until(lambda: is_black(s.pixel(MID_X - LIVE_WIDTH // 2 + 2, NOTCH_HEIGHT // 2)), DEADLINE,
               "the closed notch to widen")

    # Bars that follow the sound: many different pictures within two seconds.
    pictures = set()
    deadline = time.monotonic() + 2
    while time.monotonic() < deadline:
        pictures.add(a.meter())
        time.sleep(0.05)
    assert len(pictures) >= 5, f"the bars showed {len(pictures)} pictures in 2 s"
    assert any(c != "000000" for c in a.meter().replace("|", " ").split()), "no bar drawn"
    a.shot("live-activity-tone")

    # Paused for longer than 4 s: the tap stops, not before a few seconds have passed.
    a.playerctl("pause")
    wait_until(lambda: not is_black(s.pixel(MID_X - LIVE_WIDTH // 2 + 2, NOTCH_HEIGHT // 2)), DEADLINE,
               "the closed notch to narrow")
    assert holds_for(lambda: "Tap gestoppt" not in a.log()[started:], 2.0), "the tap stopped at once"
    a.wait_line("Tap gestoppt", started)
    wait_until(lambda: not a.pulse.recording_streams(), DEADLINE, "the recording stream to leave the server")
    assert s.stop_nolta() == 0


def case_muted_stream(s, nolta):
    """The player keeps playing but its stream is muted: the tap hears silence and is rebuilt."""
    a = Audio(s, nolta)
    a.start()
    started = a.wait_line(START_48K)
    a.pulse.pactl("set-sink-input-mute", a.pulse.player_stream(), "1")
    rebuilt = a.wait_line(REBUILD, started)
    a.wait_line(START_48K, rebuilt)
    assert a.log()[rebuilt + 1] == "Tap gestoppt", a.log()[rebuilt:]
    assert s.stop_nolta() == 0


def case_default_sink_change(s, nolta):
    """A new default output at 44.1 kHz: the tap is rebuilt on it at its rate."""
    a = Audio(s, nolta)
    a.start()
    started = a.wait_line(START_48K)
    a.pulse.pactl("load-module", "module-null-sink", "sink_name=Kopfhoerer", "rate=44100", "channels=2")
    a.pulse.pactl("set-default-sink", "Kopfhoerer")
    stopped = a.wait_line("Tap gestoppt", started)

    a.wait_line("Tap gestartet: 44100.0 Hz, 2 Kanäle, interleaved=true", stopped)
    wait_until(lambda: _monitor_of_stream(a) == "Kopfhoerer.monitor", DEADLINE, "the tap on the new output's monitor")
    assert s.stop_nolta() == 0


def _monitor_of_stream(a):
    streams = a.pulse.recording_streams()
    if len(streams) != 1:
        return None
    source = streams[0].split()[1]
    for line in (a.pulse.pactl("list", "short", "sources") or "").splitlines():
        if line.split()[0] == source:
            return line.split()[1]
    return None


def case_server_restart(s, nolta):
    """The audio server is killed and started again: Nolta keeps running and records from the new one."""
    a = Audio(s, nolta)
    a.start()
    started = a.wait_line(START_48K)
    a.pulse.kill()
    s.end(a.player)
    assert holds_for(s.nolta_running, 3.0), "Nolta ended with its audio server"
    a.pulse.start()
    a.play()
    a.wait_line(START_48K, started + 1, timeout=RECOVERY)
    wait_until(lambda: _monitor_of_stream(a) == "Lautsprecher.monitor", DEADLINE, "the tap on the new server")
    assert s.nolta_running()
    assert s.stop_nolta() == 0


CASES = {
    "tone_moves_the_bars": (case_tone_moves_the_bars, {}),
    "muted_stream": (case_muted_stream, {}),
    "default_sink_change": (case_default_sink_change, {}),
    "server_restart": (case_server_restart, {}),
}

if __name__ == "__main__":
    sys.exit(desktop_tests.main(CASES))
