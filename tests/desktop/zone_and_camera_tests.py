#!/usr/bin/python3
"""The closed notch's hover zone to its last row and column, and a camera that will not start.

    zone_and_camera_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_tests  # noqa: E402
from desktop_tests import AWAY, DEADLINE, MID_X, NOTCH_HEIGHT, Desktop  # noqa: E402
from nolta_session import holds_for  # noqa: E402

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


CASES = {
    "hover_zone_edges": (case_hover_zone_edges, {}),
}

if __name__ == "__main__":
    sys.exit(desktop_tests.main(CASES))
