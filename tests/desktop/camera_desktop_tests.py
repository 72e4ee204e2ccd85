#!/usr/bin/python3
"""The camera mirror on a real desktop: this machine has no camera, so the opened notch shows the mirror's
unavailable state; opening and closing opens no camera and leaks nothing; a video node the user may not
open gives the permission button.

    camera_desktop_tests.py CASE --nolta PATH --tools DIR [--artifacts DIR]

With NOLTA_DESKTOP_SHOTS naming a folder, each case leaves a screenshot of the opened mirror there.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_tests import DEADLINE, MID_X, NOTCH_HEIGHT, SHEET_BODY, SKIPPED, AWAY, ON_NOTCH, Desktop, main  # noqa: E402
from nolta_session import holds_for, wait_until  # noqa: E402

NOBODY = 65534
# The mirror: 122 across, 22 in from the sheet's left edge, centred in the 126-high row 4 below the header.
MIRROR_RADIUS = 61
MIRROR_CENTRE = (MID_X - SHEET_BODY // 2 + 22 + MIRROR_RADIUS, NOTCH_HEIGHT + 4 + 2 + MIRROR_RADIUS)
DISC = (15, 15, 15)  # white 0.06 over the black sheet


def brightest(d, dx0, dx1, dy0, dy1):
    """The brightest grey level in the box of offsets from the mirror's centre."""
    cx, cy = MIRROR_CENTRE
    best = 0
    for dy in range(dy0, dy1 + 1):
        words = d.s.probe(f"row {cy + dy} {cx + dx0} {cx + dx1 + 1}").split()
        best = max([best] + [min(int(w[i:i + 2], 16) for i in (0, 2, 4)) for w in words])
    return best


def shows_disc(d):
    cx, cy = MIRROR_CENTRE
    return all(abs(a - b) <= 4 for p in ((cx - 45, cy + 20), (cx + 40, cy - 30)) for a, b in zip(d.s.pixel(*p), DISC))


def shows_unavailable(d):
    # The camera's outline left of the centre and the badge at its top right, nothing below it.
    return (shows_disc(d) and brightest(d, -12, -10, -2, 4) > 60 and brightest(d, 8, 11, -9, -5) > 60
            and brightest(d, -30, 30, 16, 28) < 30)


def shows_permission_button(d):
    # The symbol above the centre, the two lines of "Kamera erlauben" below it.
    return (shows_disc(d) and brightest(d, -12, 12, -26, -10) > 80 and brightest(d, -30, 30, 2, 12) > 80
            and brightest(d, -30, 30, 16, 28) > 80)


def keep_shot(s, name):
    folder = os.environ.get("NOLTA_DESKTOP_SHOTS")
    if folder:
        os.makedirs(folder, exist_ok=True)
        s.screenshot(os.path.join(folder, name + ".png"))


def fds(pid):
    folder = f"/proc/{pid}/fd"
    targets = []
    for fd in os.listdir(folder):
        try:
            targets.append(os.readlink(os.path.join(folder, fd)))
        except OSError:
            pass  # closed meanwhile
    return targets


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def case_camera_unavailable(s, nolta):
    """Without a camera the opened mirror shows the disc with the warning symbol once the camera was tried;
    opening and closing many times, quicker than the camera's delay and slower, opens no camera device and
    leaks neither files nor memory."""
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start()
    pid = s.nolta.pid

    def opened_until_unavailable():
        s.dbus_signal("open")
        d.wait_open()
        wait_until(lambda: shows_unavailable(d), DEADLINE, "the mirror's unavailable symbol")

    def close():
        s.dbus_signal("close")
        d.wait_closed()

    opened_until_unavailable()
    keep_shot(s, "camera_unavailable")
    close()
    # Two more rounds, so that what the first start sets up once is in place before counting.
    for _ in range(2):
        opened_until_unavailable()
        close()
    time.sleep(1)
    fd_before, rss_before = len(fds(pid)), rss_kb(pid)

    for cycle in range(40):
        s.dbus_signal("open")
        if cycle % 4 == 0:
            d.wait_open()
            wait_until(lambda: shows_unavailable(d), DEADLINE, "the mirror's unavailable symbol")
        s.dbus_signal("close")
        opened = fds(pid)
        cameras = [t for t in opened if t.startswith("/dev/video") or t.startswith("/dev/media")]
        assert not cameras, f"camera devices open: {cameras}"
    d.wait_closed()
    time.sleep(1)
    fd_after, rss_after = len(fds(pid)), rss_kb(pid)
    assert fd_after <= fd_before, f"file descriptors {fd_before} → {fd_after}: {sorted(fds(pid))}"
    # Loose enough for the renderer's and the allocator's own ups and downs; a session kept per cycle
    # would be far more.
    assert rss_after - rss_before < 16384, f"resident memory grew from {rss_before} to {rss_after} kB"
    print(f"fds {fd_before} → {fd_after}, RSS {rss_before} → {rss_after} kB")


# Runs Nolta in a mount namespace of its own whose /dev is a copy of the essentials plus a video node only
# root may open, as an ordinary user: the permission check meets a camera it may not use.
REFUSING_DEV = r'''
set -e
real=$(mktemp -d)
mount --bind /dev "$real"
mount -t tmpfs -o mode=755 nolta-dev /dev
for node in null zero full random urandom tty; do
  touch /dev/$node
  mount --bind "$real/$node" /dev/$node
done
mkdir /dev/shm /dev/pts
mount --bind "$real/shm" /dev/shm
mount --bind "$real/pts" /dev/pts
ln -s /proc/self/fd /dev/fd
ln -s pts/ptmx /dev/ptmx
mknod -m 600 /dev/video0 c 81 0
umount "$real"
rmdir "$real"
exec setpriv --reuid=%d --regid=%d --clear-groups "$@"
''' % (NOBODY, NOBODY)


def case_camera_denied(s, nolta):
    """A video node that exists but may not be opened: the mirror offers "Kamera erlauben"."""
    # Nolta runs as nobody: its session's folders become nobody's.
    os.chmod(s.dir, 0o711)
    for folder in (s.home, s.runtime):
        for base, dirs, files in os.walk(folder):
            for name in [base] + [os.path.join(base, n) for n in dirs + files]:
                os.lchown(name, NOBODY, NOBODY)
    d = Desktop(s, nolta)
    d.move(AWAY)
    # Nobody may not use root's bus; the case needs none.
    d.start(env_changes={"DBUS_SESSION_BUS_ADDRESS": None},
            prefix=("unshare", "--mount", "--propagation", "private", "sh", "-ec", REFUSING_DEV, "sh"))
    d.move(ON_NOTCH)
    d.wait_open()
    wait_until(lambda: shows_permission_button(d), DEADLINE, "the permission button")
    keep_shot(s, "camera_denied")
    assert holds_for(lambda: shows_permission_button(d), 1.0), "the permission button went away"
    d.move(AWAY)
    d.wait_closed()


CASES = {
    "camera_unavailable": (case_camera_unavailable, {}),
    "camera_denied": (case_camera_denied, {}),
}

if __name__ == "__main__":
    if sys.argv[1:2] == ["camera_denied"] and os.geteuid() != 0:
        # Making a refusing video node in a private /dev takes root; without one the case proves nothing.
        print("camera_denied: skipped: needs root to make a refusing video node in a private /dev")
        sys.exit(SKIPPED)
    sys.exit(main(CASES))
