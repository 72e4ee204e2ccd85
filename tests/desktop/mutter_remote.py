#!/usr/bin/python3
"""The pointer and the eyes of a mutter session, through mutter's own remote-desktop API: a RemoteDesktop
session with a ScreenCast stream of the virtual monitor linked to it. The pointer moves and presses as a
real device's does; the stream's newest frame, kept from GStreamer's pipewiresrc, is the screen as mutter
composed it. Runs on mutter's session bus (DBUS_SESSION_BUS_ADDRESS) and beside its PipeWire
(XDG_RUNTIME_DIR). Prints "ready" once the first frame has come, then reads command lines from standard
input and answers each:

    move X Y | down [BUTTON] | up [BUTTON] | sleep MS | glide X0 Y0 X1 Y1 MS | stroke X0 Y0 X1 Y1 MS   -> ok
    grab X Y WIDTH HEIGHT   -> ok, then one line of RRGGBB words, row after row
    png PATH                -> ok, once the whole screen is written there as PNG

Positions are in the monitor's pixels. `glide` moves in a straight line at 100 steps per second with absolute
positions, as a tablet or a warp does; `stroke` the same way from X0 Y0, where the pointer is, with relative
steps, as a mouse does; as the other sessions' pointers do."""

import struct
import sys
import threading
import time
import zlib

import gi

gi.require_version("Gst", "1.0")
from gi.repository import Gio, GLib, Gst  # noqa: E402

BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}  # BTN_LEFT, BTN_MIDDLE, BTN_RIGHT
CURSOR_HIDDEN = 0  # the pointer is not drawn into the frames: the pixels are the windows'
FIRST_FRAME = 30  # seconds
# Where the red, green and blue bytes of a pixel lie in each format the stream may offer.
CHANNELS = {"BGRx": (2, 1, 0), "BGRA": (2, 1, 0), "RGBx": (0, 1, 2), "RGBA": (0, 1, 2), "xRGB": (1, 2, 3),
            "ARGB": (1, 2, 3), "xBGR": (3, 2, 1), "ABGR": (3, 2, 1)}


def call(bus, path, interface, method, args=None, reply=None):
    """A method of mutter's service that owns `interface` (RemoteDesktop or ScreenCast, and their sessions)."""
    service = "org.gnome.Mutter." + interface.split(".")[0]
    return bus.call_sync(service, path, "org.gnome.Mutter." + interface, method, args,
                         GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, 10000, None)


class Remote:
    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.frame = None  # (format, width, height, stride, bytes)
        self.frames = threading.Condition()
        self.session = call(self.bus, "/org/gnome/Mutter/RemoteDesktop", "RemoteDesktop", "CreateSession",
                            None, "(o)")[0]
        session_id = self.bus.call_sync("org.gnome.Mutter.RemoteDesktop", self.session,
                                        "org.freedesktop.DBus.Properties", "Get",
                                        GLib.Variant("(ss)", ("org.gnome.Mutter.RemoteDesktop.Session", "SessionId")),
                                        GLib.VariantType("(v)"), Gio.DBusCallFlags.NONE, 10000, None)[0]
        cast = call(self.bus, "/org/gnome/Mutter/ScreenCast", "ScreenCast", "CreateSession",
                    GLib.Variant("(a{sv})", ({"remote-desktop-session-id": GLib.Variant("s", session_id)},)),
                    "(o)")[0]
        self.stream = call(self.bus, cast, "ScreenCast.Session", "RecordMonitor",
                           GLib.Variant("(sa{sv})", ("", {"cursor-mode": GLib.Variant("u", CURSOR_HIDDEN)})),
                           "(o)")[0]
        node = []
        self.bus.signal_subscribe("org.gnome.Mutter.ScreenCast", "org.gnome.Mutter.ScreenCast.Stream",
                                  "PipeWireStreamAdded", self.stream, None, Gio.DBusSignalFlags.NONE,
                                  lambda *signal: node.append(signal[5][0]))
        self.session_call("Start")
        context = GLib.MainContext.default()
        deadline = time.monotonic() + FIRST_FRAME
        while not node:
            if time.monotonic() > deadline:
                raise RuntimeError("mutter announced no PipeWire stream")
            context.iteration(False) or time.sleep(0.01)
        self._start_pipeline(node[0])
        with self.frames:
            if not self.frames.wait_for(lambda: self.frame is not None, FIRST_FRAME):
                raise RuntimeError("no frame came from the screen-cast stream")

    def session_call(self, method, signature=None, *args):
        call(self.bus, self.session, "RemoteDesktop.Session", method, GLib.Variant(signature, args) if signature else None)

    def _start_pipeline(self, node):
        Gst.init(None)
        # Copied out of mutter's buffers, so that the frame kept here never holds one of its few back.
        # Formats named, since PipeWire links no stream that offers none; converted here, for the pixels asked.
        formats = ",".join(CHANNELS)
        self.pipeline = Gst.parse_launch(f"pipewiresrc path={node} always-copy=true ! "
                                         f"video/x-raw,format={{{formats}}} ! "
                                         "appsink name=sink emit-signals=true max-buffers=1 drop=true sync=false")
        sink = self.pipeline.get_by_name("sink")
        sink.connect("new-sample", self._sample)
        self.pipeline.set_state(Gst.State.PLAYING)

    def _sample(self, sink):
        sample = sink.emit("pull-sample")
        structure = sample.get_caps().get_structure(0)
        fmt, width, height = structure.get_string("format"), structure.get_int("width")[1], structure.get_int("height")[1]
        buffer = sample.get_buffer()
        ok, info = buffer.map(Gst.MapFlags.READ)
        if ok:
            data = bytes(info.data)
            buffer.unmap(info)
            with self.frames:
                self.frame = (fmt, width, height, len(data) // height, data)
                self.frames.notify_all()
        return Gst.FlowReturn.OK

    # -- the pointer ---------------------------------------------------------------------------------

    def move(self, x, y):
        self.session_call("NotifyPointerMotionAbsolute", "(sdd)", self.stream, x, y)

    def move_by(self, dx, dy):
        self.session_call("NotifyPointerMotionRelative", "(dd)", dx, dy)

    def press(self, number, down):
        self.session_call("NotifyPointerButton", "(ib)", BUTTONS.get(number, BUTTONS[1]), down)

    # -- the screen ----------------------------------------------------------------------------------

    def rgb_rows(self, x, y, width, height):
        with self.frames:
            fmt, w, h, stride, data = self.frame
        r, g, b = CHANNELS[fmt]
        rows = []
        for row in range(max(y, 0), min(y + height, h)):
            start = row * stride
            rows.append([(data[start + 4 * i + r], data[start + 4 * i + g], data[start + 4 * i + b])
                         for i in range(max(x, 0), min(x + width, w))])
        return rows

    def png(self, path):
        with self.frames:
            fmt, w, h, stride, data = self.frame
        r, g, b = CHANNELS[fmt]
        raw = bytearray()
        for row in range(h):
            line = data[row * stride:row * stride + 4 * w]
            pixels = bytearray(3 * w)
            pixels[0::3], pixels[1::3], pixels[2::3] = line[r::4], line[g::4], line[b::4]
            raw += b"\0" + pixels

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(bytes(raw), 6)) + chunk(b"IEND", b""))

    def run(self, words):
        command = words[0]
        if command == "move" and len(words) == 3:
            self.move(float(words[1]), float(words[2]))
        elif command in ("down", "up") and len(words) <= 2:
            self.press(int(words[1]) if len(words) == 2 else 1, command == "down")
        elif command == "sleep" and len(words) == 2:
            time.sleep(float(words[1]) / 1000)
        elif command in ("glide", "stroke") and len(words) == 6:
            x0, y0, x1, y1 = map(float, words[1:5])
            steps = max(int(words[5]) // 10, 1)
            at = (x0, y0)
            for i in range(1, steps + 1):
                to = (x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
                if command == "glide":
                    self.move(*to)
                else:
                    self.move_by(to[0] - at[0], to[1] - at[1])
                at = to
                time.sleep(0.01)
        elif command == "grab" and len(words) == 5:
            rows = self.rgb_rows(*map(int, words[1:]))
            return "ok\n" + " ".join("%02x%02x%02x" % rgb for row in rows for rgb in row)
        elif command == "png" and len(words) == 2:
            self.png(words[1])
        else:
            raise ValueError(f"unknown command {' '.join(words)!r}")
        return "ok"


def main():
    remote = Remote()
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if words:
            print(remote.run(words), flush=True)
    remote.pipeline.set_state(Gst.State.NULL)
    remote.session_call("Stop")


if __name__ == "__main__":
    main()
