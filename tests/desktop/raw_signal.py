"""Sends one D-Bus signal of Nolta's interface straight over the bus socket, with a body of any size (dbus-send
takes its arguments on the command line, which limits them to 128 KiB).

    raw_signal.py MEMBER [STRING_BYTES]    de.vexa.nolta.MEMBER, with one string argument when given
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "relay"))
import hung_player  # noqa: E402  (its D-Bus marshalling and connection)


def signal_message(serial, member, body_signature="", body=b""):
    fields = [(1, "o", "/"), (2, "s", "de.vexa.nolta"), (3, "s", member)]
    if body_signature:
        fields.append((8, "g", body_signature))
    header = hung_player._Message()
    # Little-endian, type 4 (signal), flag 1 (no reply expected), version 1.
    header.data += b"l" + bytes([4, 1, 1]) + struct.pack("<II", len(body), serial)
    header.uint32(0)
    start = len(header.data)
    for code, kind, value in fields:
        header.align(8)
        header.byte(code)
        header.signature(kind)
        header.signature(value) if kind == "g" else header.string(value)
    struct.pack_into("<I", header.data, start - 4, len(header.data) - start)
    header.align(8)
    return bytes(header.data) + body


def send(member, string_bytes=None, address=None):
    connection = hung_player.own("nolta-test-sender", address)  # Hello first; the name is harmless
    body_signature, body = "", b""
    if string_bytes is not None:
        body_signature = "s"
        body = struct.pack("<I", string_bytes) + b"x" * string_bytes + b"\0"
    connection.sendall(signal_message(3, member, body_signature, body))
    connection.shutdown(1)
    # The bus answers Hello and RequestName; reading to the end makes sure it has taken the whole signal.
    connection.settimeout(60)
    try:
        while connection.recv(65536):
            pass
    except OSError:
        pass
    connection.close()


if __name__ == "__main__":
    send(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else None)
