#!/usr/bin/python3
"""The closed notch showing the volume, the brightness and the charger as they change, with real services:
the volume of the tests' PulseAudio server changed with pactl, a stand-in UPower on a system bus of the
test's own (upower_stub.py), and a backlight in a sysfs tree of the test's own that Nolta reads, whose
changes are announced by udev events sent as the udev daemon sends them (udev_event.py).

    system_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR]

With NOLTA_DESKTOP_SHOTS naming a folder, the cases leave screenshots there for a person to look at.
"""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import desktop_tests  # noqa: E402
import udev_event  # noqa: E402
from audio_tests import Audio, Pulse  # noqa: E402
from desktop_tests import AWAY, DEADLINE, MID_X, NOTCH_HEIGHT, WELCOMED, Desktop, is_black  # noqa: E402
from nolta_session import holds_for, wait_until  # noqa: E402

# The closed notch widens as for the live activity: 190 + 2 × (24 + 4) = 246. The bar right of the notch is
# 26 wide, 8 from the right end, 4 high and centred; the symbol 12 high, 9 from the left end.
WIDE = 190 + 2 * (NOTCH_HEIGHT + 4)
LEFT = MID_X - WIDE // 2
BAR_X0 = LEFT + WIDE - 8 - 26
BAR_X1 = BAR_X0 + 26
BAR_Y = NOTCH_HEIGHT // 2
SYMBOL_X0 = LEFT + 9
SYMBOL_X1 = SYMBOL_X0 + 12
# Where only the widened notch is black: left of the symbol.
WIDE_POINT = (LEFT + 3, NOTCH_HEIGHT // 2)


def widened(s):
    return is_black(s.pixel(*WIDE_POINT))


def bar_fill(s):
    """How much of the bar is lit (bright pixels) in its middle row, 0 to 1, and the lit pixels' colour."""
    pixels = [tuple(int(w[i:i + 2], 16) for i in (0, 2, 4)) for w in s.probe(f"row {BAR_Y} {BAR_X0} {BAR_X1}").split()]
    lit = [p for p in pixels if min(p) > 170 or max(p) > 200]
    return len(lit) / len(pixels), (lit[len(lit) // 2] if lit else None)


def all_black(s, x0, x1, rows):
    return all(w == "000000" for y in rows for w in s.probe(f"row {y} {x0} {x1}").split())


def meter_labels_gone(s):
    """The live activity's band labels below its bars (rows 15 to 18 of the meter's place) are gone."""
    return all_black(s, BAR_X0, BAR_X1, range(15, 19))


def shot(s, name):
    """A screenshot once the symbol left of the notch has stopped fading."""
    folder = os.environ.get("NOLTA_DESKTOP_SHOTS")
    if folder:
        def symbol():
            return "|".join(s.probe(f"row {y} {SYMBOL_X0} {SYMBOL_X1}") for y in range(6, 18))
        def steady():
            first = symbol()
            return holds_for(lambda: symbol() == first, 0.3)
        wait_until(steady, DEADLINE, "the symbol at rest")
        os.makedirs(folder, exist_ok=True)
        s.screenshot(os.path.join(folder, name + ".png"))


class SystemBus:
    """A bus of the test's own that Nolta takes for the system bus, with the stand-in UPower on it."""

    def __init__(self, s):
        self.s = s
        socket = os.path.join(s.dir, "system_bus")
        process = s._spawn("system-bus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                          "--address=unix:path=" + socket, "--print-address=1"],
                           stdout=subprocess.PIPE)
        self.address = process.stdout.readline().decode().strip()
        self.upower = None

    def env(self):
        return {"DBUS_SYSTEM_BUS_ADDRESS": self.address}

    def start_upower(self, *args):
        self.upower = self.s._spawn("upower", ["/usr/bin/python3", os.path.join(HERE, "upower_stub.py"), *args],
                                    env=dict(self.s.env(), **self.env()), stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE)
        if self.upower.stdout.readline().decode().strip() != "ready":
            raise RuntimeError("the stand-in UPower did not start")

    def set(self, name, value):
        self.upower.stdin.write(f"{name} {value}\n".encode())
        self.upower.stdin.flush()
        assert self.upower.stdout.readline().decode().strip() == f"set {name} {value}"


class Backlight:
    """A sysfs tree with one backlight, "nolta_bl", of 0 … 1000."""

    NAME = "nolta_bl"
    DEVPATH = "/devices/virtual/backlight/" + NAME

    def __init__(self, s):
        reason = udev_event.missing()
        if reason:
            raise desktop_tests.Unavailable(reason)
        self.root = os.path.join(s.dir, "sys")
        self.folder = os.path.join(self.root, "class", "backlight", self.NAME)
        os.makedirs(self.folder)
        for name, value in (("max_brightness", 1000), ("brightness", 500), ("type", "firmware")):
            with open(os.path.join(self.folder, name), "w") as f:
                f.write(f"{value}\n")

    def set(self, value):
        with open(os.path.join(self.folder, "brightness"), "w") as f:
            f.write(f"{value}\n")
        udev_event.send("backlight", self.DEVPATH)


def settings(**extra):
    return WELCOMED + "".join(f"{k}={v}\n" for k, v in extra.items())


def start(s, nolta, pulse=None, bus=None, backlight=None, env=None, **extra):
    d = Desktop(s, nolta)
    d.move(AWAY)
    env = dict(env or {})
    if pulse:
        env.update(pulse.env())
    if bus:
        env.update(bus.env())
    extra_settings = dict(extra)
    if backlight:
        extra_settings["sysfsRoot"] = backlight.root
    d.start(defaults=settings(**extra_settings), env_changes=env)
    return d


def nolta_clients(pulse):
    return [line for line in (pulse.pactl("list", "short", "clients") or "").splitlines() if "nolta" in line.lower()]


def case_volume_shows_and_goes(s, nolta):
    """pactl changes the default sink's volume ten times and mutes and unmutes it ten times: each time the
    closed notch widens with the bar filled to the volume (a volume above 100 % fills it and tints it, a
    muted one leaves it empty), and 1.5 s after the last change it narrows again. The volume Nolta found at
    its start showed nothing."""
    pulse = Pulse(s)
    pulse.start()
    pulse.pactl("set-sink-volume", "@DEFAULT_SINK@", "30%")
    d = start(s, nolta, pulse=pulse)
    wait_until(lambda: nolta_clients(pulse), DEADLINE, "Nolta's connection to the audio server")
    assert holds_for(lambda: not widened(s), 1.0), "the volume found at the start showed"
    for i, percent in enumerate((10, 20, 40, 60, 80, 100, 70, 50, 25, 90)):
        pulse.pactl("set-sink-volume", "@DEFAULT_SINK@", f"{percent}%")
        wait_until(lambda: widened(s), DEADLINE, f"the volume activity for {percent} %")
        wait_until(lambda: abs(bar_fill(s)[0] - percent / 100) <= 2 / 26, DEADLINE,
                   f"the bar filled to {percent} %, not {bar_fill(s)[0]:.2f}")
        if i == 2:
            shot(s, "volume-40")
        wait_until(lambda: not widened(s), DEADLINE, "the volume activity to go")
    pulse.pactl("set-sink-volume", "@DEFAULT_SINK@", "130%")
    wait_until(lambda: widened(s) and bar_fill(s)[0] > 0.95, DEADLINE, "a full bar above 100 %")
    colour = bar_fill(s)[1]
    assert colour and not (abs(colour[0] - colour[2]) < 20), f"the bar above 100 % is not tinted: {colour}"
    shot(s, "volume-130")
    wait_until(lambda: not widened(s), DEADLINE, "the volume activity to go")
    pulse.pactl("set-sink-volume", "@DEFAULT_SINK@", "50%")
    wait_until(lambda: not widened(s), DEADLINE, "the volume activity to go")
    for i in range(10):
        muted = i % 2 == 0
        pulse.pactl("set-sink-mute", "@DEFAULT_SINK@", "1" if muted else "0")
        wait_until(lambda: widened(s), DEADLINE, "the activity of the mute switch")
        if muted:
            wait_until(lambda: bar_fill(s)[0] == 0, DEADLINE, "an empty bar while muted")
        else:
            wait_until(lambda: abs(bar_fill(s)[0] - 0.5) <= 2 / 26, DEADLINE, "the bar back at 50 %")
        if i == 0:
            shot(s, "volume-muted")
        wait_until(lambda: not widened(s), DEADLINE, "the volume activity to go")
    assert s.stop_nolta() == 0


def case_volume_after_server_restart(s, nolta):
    """The audio server goes away and comes back, three times: Nolta keeps running, connects again and shows
    the next volume change, not the volume it finds on the new server."""
    pulse = Pulse(s)
    pulse.start()
    d = start(s, nolta, pulse=pulse)
    for round in range(3):
        wait_until(lambda: nolta_clients(pulse), DEADLINE + 40, "Nolta's connection to the audio server")
        assert holds_for(lambda: not widened(s), 1.0), "the volume found on the server showed"
        pulse.pactl("set-sink-volume", "@DEFAULT_SINK@", f"{30 + 20 * round}%")
        wait_until(lambda: widened(s) and abs(bar_fill(s)[0] - (0.3 + 0.2 * round)) <= 2 / 26, DEADLINE,
                   f"the volume activity after {round} restarts")
        wait_until(lambda: not widened(s), DEADLINE, "the volume activity to go")
        pulse.kill()
        assert holds_for(s.nolta_running, 1.0), "Nolta ended with its audio server"
        pulse.start()
    assert s.stop_nolta() == 0


def case_power_shows_on_plug_and_unplug(s, nolta):
    """The stand-in UPower switches State between discharging and charging ten times: each switch shows the
    power activity for 2 s; a percent alone shows nothing."""
    bus = SystemBus(s)
    bus.start_upower()
    d = start(s, nolta, bus=bus)
    assert holds_for(lambda: not widened(s), 1.0), "the state found at the start showed"
    bus.set("Percentage", "63.0")
    assert holds_for(lambda: not widened(s), 1.0), "a percent alone showed"
    for i in range(10):
        bus.set("State", "1" if i % 2 == 0 else "2")
        wait_until(lambda: widened(s), DEADLINE, "the power activity")
        if i < 2:
            shot(s, "power-charging" if i == 0 else "power-battery")
        wait_until(lambda: not widened(s), DEADLINE, "the power activity to go")
    assert s.stop_nolta() == 0


def case_brightness_shows_on_udev_change(s, nolta):
    """The backlight of the test's sysfs tree changes ten times, each change announced by a udev event:
    each shows the brightness activity with the bar filled to it; a udev event without a change shows
    nothing."""
    backlight = Backlight(s)
    d = start(s, nolta, backlight=backlight)
    assert holds_for(lambda: not widened(s), 1.0), "the brightness found at the start showed"
    udev_event.send("backlight", Backlight.DEVPATH)
    assert holds_for(lambda: not widened(s), 1.0), "an event without a change showed"
    for i, value in enumerate((700, 300, 900, 100, 600, 400, 800, 200, 1000, 500)):
        backlight.set(value)
        wait_until(lambda: widened(s), DEADLINE, f"the brightness activity for {value}")
        wait_until(lambda: abs(bar_fill(s)[0] - value / 1000) <= 2 / 26, DEADLINE,
                   f"the bar filled to {value / 10:.0f} %, not {bar_fill(s)[0]:.2f}")
        if i == 0:
            shot(s, "brightness-70")
        wait_until(lambda: not widened(s), DEADLINE, "the brightness activity to go")
    assert s.stop_nolta() == 0


def case_no_services(s, nolta):
    """No audio server, no UPower, no backlight: each is logged once and the notch works as before."""
    bus = SystemBus(s)  # a system bus without UPower
    d = start(s, nolta, bus=bus, sysfsRoot=os.path.join(s.dir, "nosys"))
    def lines():
        try:
            with open(os.path.join(s.state_home, "Nolta", "Nolta.log"), encoding="utf-8") as f:
                return [line.rstrip("\n")[9:] for line in f]
        except FileNotFoundError:
            return []
    for name in ("Lautstärke", "Helligkeit", "Strom"):
        wait_until(lambda: any(l.startswith(name + ": nicht verfügbar") for l in lines()), DEADLINE,
                   f"the log line of {name}")
    for _ in range(3):
        d.move((MID_X, 8))
        d.wait_open()
        d.move(AWAY)
        d.wait_closed()
    for name in ("Lautstärke", "Helligkeit", "Strom"):
        assert sum(l.startswith(name + ": nicht verfügbar") for l in lines()) == 1, lines()
    assert s.stop_nolta() == 0


def case_music_comes_back(s, nolta):
    """While music plays, a volume change (ten times), a brightness change and the charger take the live
    activity's place and hand it back."""
    a = Audio(s, nolta)
    a.pulse.start()
    a.play()
    bus = SystemBus(s)
    bus.start_upower()
    backlight = Backlight(s)
    d = start(s, nolta, pulse=a.pulse, bus=bus, backlight=backlight)
    wait_until(lambda: widened(s), DEADLINE, "the live activity")
    wait_until(lambda: len(nolta_clients(a.pulse)) >= 1, DEADLINE, "Nolta's connection to the audio server")
    time.sleep(0.5)  # the volume monitor's first reading, which shows nothing
    for i, percent in enumerate((40, 60, 30, 80, 50, 70, 20, 90, 45, 65)):
        a.pulse.pactl("set-sink-volume", "@DEFAULT_SINK@", f"{percent}%")
        wait_until(lambda: abs(bar_fill(s)[0] - percent / 100) <= 2 / 26, DEADLINE,
                   f"the volume's bar at {percent} % over the music")
        wait_until(lambda: meter_labels_gone(s), DEADLINE, "the live activity to make way")
        if i == 0:
            shot(s, "volume-over-music")
        wait_until(lambda: not meter_labels_gone(s), DEADLINE, "the live activity back")
        assert widened(s), "the notch narrowed instead of showing the music again"
    shot(s, "music-back")
    # The brightness and the charger take its place the same way.
    for name, change in (("brightness", lambda: backlight.set(800)), ("power", lambda: bus.set("State", "1"))):
        change()
        wait_until(lambda: meter_labels_gone(s), DEADLINE, f"the live activity to make way for the {name}")
        shot(s, name + "-over-music")
        wait_until(lambda: not meter_labels_gone(s), DEADLINE, "the live activity back")
    assert s.stop_nolta() == 0


CASES = {
    "volume_shows_and_goes": (case_volume_shows_and_goes, {}),
    "volume_after_server_restart": (case_volume_after_server_restart, {}),
    "power_shows_on_plug_and_unplug": (case_power_shows_on_plug_and_unplug, {}),
    "brightness_shows_on_udev_change": (case_brightness_shows_on_udev_change, {}),
    "no_services": (case_no_services, {}),
    "music_comes_back": (case_music_comes_back, {}),
}

if __name__ == "__main__":
    sys.exit(desktop_tests.main(CASES))
