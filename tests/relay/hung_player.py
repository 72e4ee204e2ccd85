"""A player that hangs: it owns an MPRIS name on the session bus and never answers, as a hung or stopped
program would. It speaks just enough D-Bus to say Hello and request the name, then never reads its
connection again, so every call to it waits for the caller's time-out.

    hung_player.py <instance>      owns org.mpris.MediaPlayer2.<instance> until it is killed
"""

import os
import signal
import socket
import struct
import sys

PREFIX = "org.mpris.MediaPlayer2."


class _Message:
    """Marshals one little-endian method call to the bus daemon."""

    def __init__(self):
        self.data = bytearray()

    def align(self, n):
        self.data += b"\0" * (-len(self.data) % n)

    def byte(self, value):
        self.data += bytes([value])

    def uint32(self, value):
        self.align(4)
        self.data += struct.pack("<I", value)

    def string(self, value):
        encoded = value.encode()
        self.uint32(len(encoded))
        self.data += encoded + b"\0"

    def signature(self, value):
        self.byte(len(value))
        self.data += value.encode() + b"\0"


def _method_call(serial, member, body_signature="", body=b""):
    fields = [(1, "o", "/org/freedesktop/DBus"), (2, "s", "org.freedesktop.DBus"), (3, "s", member),
              (6, "s", "org.freedesktop.DBus")]
    if body_signature:
        fields.append((8, "g", body_signature))
    header = _Message()
    header.data += b"l" + bytes([1, 0, 1]) + struct.pack("<II", len(body), serial)
    header.uint32(0)  # the fields' length, filled in below
    start = len(header.data)
    for code, kind, value in fields:
        header.align(8)
        header.byte(code)
        header.signature(kind)
        header.signature(value) if kind == "g" else header.string(value)
    struct.pack_into("<I", header.data, start - 4, len(header.data) - start)
    header.align(8)
    return bytes(header.data) + body


def own(instance, address=None):
    """Connects, requests org.mpris.MediaPlayer2.<instance> and returns the socket, which is never read."""
    address = address or os.environ["DBUS_SESSION_BUS_ADDRESS"]
    path = dict(part.split("=", 1) for part in address.split(":", 1)[1].split(","))["path"]
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    connection.connect(path)
    connection.sendall(b"\0AUTH EXTERNAL " + str(os.getuid()).encode().hex().encode() + b"\r\n")
    reply = b""
    while not reply.endswith(b"\r\n"):
        reply += connection.recv(1)
    if not reply.startswith(b"OK "):
        raise RuntimeError("the bus refused: %r" % reply)
    connection.sendall(b"BEGIN\r\n")
    body = _Message()
    body.string(PREFIX + instance)
    body.uint32(4)  # DBUS_NAME_FLAG_DO_NOT_QUEUE
    connection.sendall(_method_call(1, "Hello") + _method_call(2, "RequestName", "su", bytes(body.data)))
    return connection


if __name__ == "__main__":
    held = own(sys.argv[1])
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    while True:
        signal.pause()
