#!/usr/bin/python3
"""Nolta against what could deafen, bloat or stall it: a second start, a relay that floods its pipe, a
settings file it cannot read, a FIFO where its log goes, descriptors it did not open. Each case starts its
own virtual session (see desktop_tests.py).

    hostile_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR]
"""

import os
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import desktop_tests  # noqa: E402
import music_desktop  # noqa: E402
from desktop_tests import AWAY, DEADLINE, Desktop  # noqa: E402
from nolta_session import holds_for, wait_until  # noqa: E402

# Nolta's resident memory in the virtual session stays far below this; a relay flooding a reader without
# back-pressure takes it past in a second or two.
FLOOD_CEILING_MIB = 500
FLOOD_SECONDS = 6

# The relay stand-in: valid now-playing lines, a thousand per write, as fast as the pipe takes them.
FLOODING_RELAY = r'''my $l = "{\"album\":\"LP\",\"artist\":\"Band\",\"duration\":300,\"elapsed\":1,\"pid\":1,\"playing\":1,\"rate\":1,\"timestamp\":1797921034.8,\"title\":\"Flood\"}\n" x 1000;
while (1) { print $l; }
'''


def status_kib(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def relays(s):
    """The relay processes started in this session's home."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                argv = f.read().split(b"\0")
            with open(f"/proc/{entry}/environ", "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue
        if any(arg.endswith(b"playback-relay.pl") for arg in argv) and ("HOME=" + s.home).encode() in environment:
            found.append(int(entry))
    return found


def open_files(pid):
    files = {}
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            files[int(fd)] = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            pass
    return files


def program_with_relay(s, nolta, script):
    """A copy of Nolta in a tree of its own whose relay is `script`, a Perl stand-in."""
    tree = os.path.join(s.dir, "tree")
    relay_folder = os.path.join(tree, "lib", "nolta")
    os.makedirs(os.path.join(tree, "bin"))
    os.makedirs(relay_folder)
    shutil.copy(nolta, os.path.join(tree, "bin", "nolta"))
    with open(os.path.join(relay_folder, "playback-relay.pl"), "w") as f:
        f.write(script)
    open(os.path.join(relay_folder, "PlaybackRelay.so"), "w").close()
    return os.path.join(tree, "bin", "nolta")


def case_second_instance(s, nolta):
    """A second start in the same session opens the running one's notch and ends with status 0, leaving one
    set of windows and one relay; the running one owns Nolta's name on the session bus."""
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start()
    first = s.nolta
    wait_until(lambda: len(relays(s)) == 1, DEADLINE, "the relay")
    windows = len(s.nolta_windows())
    assert windows > 0, "no windows of the first start"
    assert d.is_closed()

    second = s.start_another_nolta(nolta)
    try:
        second.wait(DEADLINE)
    except subprocess.TimeoutExpired:
        raise AssertionError("the second start kept running") from None
    assert second.returncode == 0, f"the second start ended with {second.returncode}: {s.nolta_said(second)!r}"
    d.wait_open("the second start to open the notch")
    assert holds_for(d.is_open, 1.0), "the opened notch did not stay open"
    assert not [w for w in s.windows() if w["pid"] == second.pid], "windows of the second start"
    assert len(s.nolta_windows()) == windows
    assert holds_for(lambda: len(relays(s)) == 1, 1.0), f"relays: {relays(s)}"
    assert s.nolta_running()
    owner = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                            "/org/freedesktop/DBus", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                            "string:de.vexa.nolta"], env=s.env(), capture_output=True, text=True, timeout=30)
    assert owner.stdout.split()[-1:] == [str(first.pid)], f"the bus name's owner: {owner.stdout!r}"
    assert s.stop_nolta() == 0


def case_relay_flood(s, nolta):
    """A relay that writes lines as fast as it can is slowed down, not Nolta: its memory stays under a
    fixed ceiling and the notch still answers."""
    d = Desktop(s, program_with_relay(s, nolta, FLOODING_RELAY))
    d.move(AWAY)
    d.start()
    pid = s.nolta.pid
    wait_until(lambda: relays(s), DEADLINE, "the flooding relay")
    deadline = time.monotonic() + FLOOD_SECONDS
    while time.monotonic() < deadline:
        assert status_kib(pid, "VmRSS") < FLOOD_CEILING_MIB * 1024, f"{status_kib(pid, 'VmRSS') // 1024} MiB"
        time.sleep(0.1)
    s.dbus_signal("open")
    d.wait_open("the notch to open during the flood")
    high = status_kib(pid, "VmHWM") // 1024
    print(f"resident high-water mark after {FLOOD_SECONDS} s of flood: {high} MiB")
    assert high < FLOOD_CEILING_MIB, f"{high} MiB"
    assert s.stop_nolta() == 0


def case_unreadable_defaults_twice(s, nolta):
    """A settings line without a key, which Qt writes back as it found it: the first start keeps the file as
    it was, and the second start, which finds Qt's rewrite unreadable too, does not overwrite that copy."""
    folder = os.path.join(s.config_home, "Nolta")
    conf = os.path.join(folder, "Nolta.conf")
    original = b"[General]\nautostartConfigured=true\n=value\n"
    os.makedirs(folder)
    with open(conf, "wb") as f:
        f.write(original)
    d = Desktop(s, nolta)
    d.move(AWAY)
    for start in range(2):
        d.start(defaults=None)
        # The first start writes "welcomed", and with it the whole file the way Qt reads it.
        wait_until(lambda: b"welcomed=true" in open(conf, "rb").read(), DEADLINE, "the settings written")
        assert s.stop_nolta() == 0, f"start {start + 1}"
        with open(conf + ".unreadable", "rb") as f:
            assert f.read() == original, f"the first backup after start {start + 1}"


def case_log_fifo(s, nolta):
    """A FIFO where the log file goes, with no one reading it: Nolta plays along with a player, has lines to
    log (a cover search that finds nothing) and still quits at once on SIGTERM."""
    folder = os.path.join(s.state_home, "Nolta")
    os.makedirs(folder)
    os.mkfifo(os.path.join(folder, "Nolta.log"))
    track = music_desktop.make_track(os.path.join(s.dir, "music"), "plain.ogg", "Plain", "Nolta", "Tests")
    d = Desktop(s, nolta)
    d.move(AWAY)
    # Port 9 refuses: the search for the track's cover finds nothing, and says so in the log.
    d.start()
    player = music_desktop.Player(s, [track])
    wait_until(lambda: player.status() == "Playing", DEADLINE, "mpv playing")
    wait_until(lambda: d.black_extent(d.nh // 2)[1] - d.black_extent(d.nh // 2)[0] > 200, DEADLINE,
               "the live activity beside the notch")
    assert holds_for(s.nolta_running, 2.0), "Nolta ended"
    asked = time.monotonic()
    assert s.stop_nolta(signal.SIGTERM, timeout=2) == 0
    print(f"ended {time.monotonic() - asked:.2f} s after SIGTERM")


def case_relay_descriptors(s, nolta):
    """A descriptor open when Nolta starts (here 7, from the shell that runs it) stays out of the relay."""
    inherited = os.path.join(s.dir, "inherited")
    open(inherited, "w").close()
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start(prefix=["/bin/sh", "-c", 'exec 7<"$1"; exec "$0"', nolta, inherited])
    wait_until(lambda: relays(s), DEADLINE, "the relay")
    assert open_files(s.nolta.pid).get(7) == inherited, "Nolta did not get descriptor 7"
    relay = relays(s)[0]
    files = open_files(relay)
    assert 7 not in files, f"descriptor 7 of the relay: {files[7]}"
    assert inherited not in files.values(), files
    assert s.stop_nolta() == 0


def case_files_as_links(s, nolta):
    """The log and the settings file as symbolic links to someone else's files: Nolta writes through neither,
    moves each link aside once, says so in a fresh log, and keeps its settings in a fresh file; twice."""
    others = os.path.join(s.dir, "others")
    os.makedirs(others)
    foreign_log = os.path.join(others, "diary.txt")
    foreign_settings = os.path.join(others, "app.ini")
    with open(foreign_log, "w") as f:
        f.write("someone's diary\n")
    with open(foreign_settings, "w") as f:
        f.write(desktop_tests.WELCOMED)
    log = os.path.join(s.state_home, "Nolta", "Nolta.log")
    settings = os.path.join(s.config_home, "Nolta", "Nolta.conf")
    for path, target in ((log, foreign_log), (settings, foreign_settings)):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        os.symlink(target, path)

    d = Desktop(s, nolta)
    d.move(AWAY)
    for start in range(2):
        d.start(defaults=None)
        wait_until(lambda: os.path.isfile(settings) and not os.path.islink(settings), DEADLINE,
                   "a settings file of Nolta's own")
        wait_until(lambda: os.path.isfile(log) and "Anzeige:" in open(log).read(), DEADLINE, "a log of Nolta's own")
        s.dbus_signal("ringlight")
        wait_until(d.glow_shown, DEADLINE, "the ring light")
        s.dbus_signal("ringlight")
        assert s.stop_nolta() == 0, f"start {start + 1}"
        with open(foreign_log) as f:
            assert f.read() == "someone's diary\n", f"start {start + 1}: written through the log's link"
        with open(foreign_settings) as f:
            assert f.read() == desktop_tests.WELCOMED, f"start {start + 1}: written through the settings' link"
        assert os.readlink(log + ".link") == foreign_log
        assert os.readlink(settings + ".link") == foreign_settings
    with open(log) as f:
        said = f.read()
    assert said.count("Protokoll war eine Verknüpfung, beiseitegelegt als Nolta.log.link") == 1, said
    assert said.count("Einstellungen waren eine Verknüpfung, beiseitegelegt als Nolta.conf.link") == 1, said


CASES = {
    "files_as_links": (case_files_as_links, {}),
    "second_instance": (case_second_instance, {}),
    "relay_flood": (case_relay_flood, {}),
    "unreadable_defaults_twice": (case_unreadable_defaults_twice, {}),
    "log_fifo": (case_log_fifo, {}),
    "relay_descriptors": (case_relay_descriptors, {}),
}

if __name__ == "__main__":
    sys.exit(desktop_tests.main(CASES))
