#!/usr/bin/python3
"""The closed notch's hover zone to its last row and column, and a camera that will not start.

    zone_and_camera_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_tests  # noqa: E402
from camera_desktop_tests import brightest, shows_unavailable  # noqa: E402
from desktop_tests import AWAY, DEADLINE, MID_X, NOTCH_HEIGHT, Desktop, log_lines  # noqa: E402
from nolta_session import holds_for, wait_until  # noqa: E402

# The closed notch is 190 × 24; its hover zone reaches 4 beyond the drag sensor (202 wide, as high as the
# notch) on each side and 2 below it: x from 855 up to, not including, 1065, and rows down to 26.
SENSOR_LEFT = MID_X - 101
SENSOR_RIGHT = MID_X + 101  # the first column right of the sensor
ZONE_LEFT = MID_X - 105
ZONE_RIGHT = MID_X + 105  # the first column right of the zone
ZONE_LAST_ROW = NOTCH_HEIGHT + 2


def case_hover_zone_edges(s, nolta):
    """Moving onto the zone's edge rows and columns opens the notch, also right below and right of the drag
    sensor, where the server sees the pointer beside Nolta's windows; just outside the zone it stays closed."""
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start()
    inside = [
        (SENSOR_LEFT, NOTCH_HEIGHT), (MID_X, NOTCH_HEIGHT), (SENSOR_RIGHT - 1, NOTCH_HEIGHT),  # below the sensor
        (SENSOR_RIGHT, 0), (SENSOR_RIGHT, NOTCH_HEIGHT // 2), (SENSOR_RIGHT, NOTCH_HEIGHT),  # right of it
        (ZONE_LEFT, ZONE_LAST_ROW), (MID_X, ZONE_LAST_ROW), (ZONE_RIGHT - 1, ZONE_LAST_ROW),  # the zone's last row
        (ZONE_RIGHT - 1, 0), (ZONE_RIGHT - 1, NOTCH_HEIGHT // 2),  # its last column
    ]
    outside = [(MID_X, ZONE_LAST_ROW + 1), (ZONE_RIGHT, NOTCH_HEIGHT // 2), (ZONE_LEFT - 1, NOTCH_HEIGHT // 2)]
    for round_ in range(3):
        for point in inside:
            d.move(point)
            d.wait_open(f"the notch to open at {point} (round {round_ + 1})")
            d.move(AWAY)
            d.wait_closed()
        for point in outside:
            d.move(point)
            assert holds_for(d.is_closed, 0.5), f"the notch opened at {point}, outside the zone"
            d.move(AWAY)


def failed_starts(s):
    return [line for line in log_lines(s) if "Kamera: Start fehlgeschlagen: " in line]


def shows_warning(d):
    """The warning symbol and not the person symbol of a starting camera, whose circle passes above the
    mirror's centre where the warning symbol has nothing."""
    return shows_unavailable(d) and brightest(d, -2, 2, -16, -13) < 35


def case_camera_refuses_to_start(s, nolta):
    """A camera that GStreamer finds but that never starts (tests/desktop/refusing_camera.c) shows the
    mirror's warning symbol, not a black running mirror, and each failed start leaves its reason in the log."""
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start(env_changes={"GST_PLUGIN_PATH": os.path.join(s.tools, "gstreamer")})
    for round_ in range(3):
        s.dbus_signal("open")
        d.wait_open()
        # The mirror waits 0.45 s, then the camera 5 s for its first picture.
        wait_until(lambda: len(failed_starts(s)) == round_ + 1, DEADLINE + 6, f"failed start {round_ + 1} in the log")
        wait_until(lambda: shows_warning(d), DEADLINE, f"the mirror's warning symbol (round {round_ + 1})")
        assert holds_for(lambda: shows_warning(d), 0.5), "the warning symbol went away"
        assert len(failed_starts(s)) == round_ + 1, f"round {round_ + 1}: failed starts logged: {failed_starts(s)}"
        s.dbus_signal("close")
        d.wait_closed()
    print(failed_starts(s)[-1])


CASES = {
    "hover_zone_edges": (case_hover_zone_edges, {}),
    "camera_refuses_to_start": (case_camera_refuses_to_start, {}),
}

if __name__ == "__main__":
    sys.exit(desktop_tests.main(CASES))
