#!/usr/bin/python3
"""Nolta's command line: help and version without a display, and the requests a key binding sends the session's
running Nolta (open, close, toggle, the ring light), starting it first where that is what was asked.

    command_line_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR]
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_tests  # noqa: E402
from desktop_tests import AWAY, DEADLINE, Desktop  # noqa: E402
from nolta_session import holds_for, wait_until  # noqa: E402


def run(s, nolta, *arguments, env=None):
    done = subprocess.run([nolta, *arguments], env=env or s.env(), capture_output=True, text=True, timeout=60)
    return done.returncode, done.stdout, done.stderr


def case_help_and_version(s, nolta):
    """--help and --version answer without a display or a bus; a wrong option says so and fails."""
    bare = {key: value for key, value in s.env().items()
            if key not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
    status, out, err = run(s, nolta, "--version", env=bare)
    assert (status, out, err) == (0, "Nolta 0.1\n", ""), (status, out, err)
    status, out, err = run(s, nolta, "--help", env=bare)
    assert status == 0 and err == "", (status, err)
    for option in ("--open", "--close", "--toggle", "--ring-light", "--version", "--help"):
        assert option in out, f"{option} missing from the help: {out}"
    status, out, err = run(s, nolta, "--frobnicate", env=bare)
    assert status == 2 and out == "" and "--frobnicate" in err, (status, out, err)
    # With nothing running, closing is done already and the ring light has nobody to ask.
    assert run(s, nolta, "--close")[0] == 0
    status, _, err = run(s, nolta, "--ring-light")
    assert status == 1 and "keine Nolta" in err, (status, err)


def case_requests(s, nolta):
    """--toggle starts Nolta with its notch open and pinned; then each --toggle closes or opens it, --close
    and --open do what they say, and --ring-light switches the glow; every request ends with status 0 and
    leaves one Nolta."""
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start(prefix=["/bin/sh", "-c", 'exec "$1" --toggle', "sh"])
    d.wait_open("the notch of a Nolta started with --toggle")
    assert holds_for(d.is_open, 1.0), "the notch opened by --toggle did not stay open"
    for turn in range(6):
        assert run(s, nolta, "--toggle")[0] == 0
        if turn % 2 == 0:
            d.wait_closed(f"toggle {turn + 1} to close the notch")
        else:
            d.wait_open(f"toggle {turn + 1} to open the notch")
            assert holds_for(d.is_open, 0.5), "the notch opened by --toggle did not stay open"
    for turn in range(3):
        assert run(s, nolta, "--close")[0] == 0
        d.wait_closed(f"--close {turn + 1}")
        assert run(s, nolta, "--open")[0] == 0
        d.wait_open(f"--open {turn + 1}")
        assert holds_for(d.is_open, 0.5), "the notch opened by --open did not stay open"
        assert run(s, nolta, "--ring-light")[0] == 0
        wait_until(d.glow_shown, DEADLINE, f"--ring-light {turn + 1} to show the glow")
        assert run(s, nolta, "--ring-light")[0] == 0
        wait_until(lambda: not d.glow_shown(), DEADLINE, f"--ring-light {turn + 1} to take the glow away")
    assert s.nolta_running()
    assert s.stop_nolta() == 0


CASES = {
    "help_and_version": (case_help_and_version, {}),
    "requests": (case_requests, {}),
}

if __name__ == "__main__":
    sys.exit(desktop_tests.main(CASES))
