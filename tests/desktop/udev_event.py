#!/usr/bin/python3
"""Sends one udev change event of a device, as the udev daemon announces it to libudev's monitors: the
"libudev" header with the subsystem's hash (which the monitors' socket filters compare) and the device's
properties, multicast on the kernel's uevent netlink family to the daemon's group. Needs root.

    udev_event.py SUBSYSTEM DEVPATH [ACTION]
"""

import os
import socket
import struct
import sys

NETLINK_KOBJECT_UEVENT = 15
UDEV_GROUP = 2
MAGIC = 0xFEEDCAFE


def murmur2(data, seed=0):
    """MurmurHash2, 32 bits, as libudev hashes the subsystem for its filters."""
    m, r = 0x5BD1E995, 24
    h = (seed ^ len(data)) & 0xFFFFFFFF
    i = 0
    while len(data) - i >= 4:
        k = struct.unpack_from("<I", data, i)[0]
        k = (k * m) & 0xFFFFFFFF
        k ^= k >> r
        k = (k * m) & 0xFFFFFFFF
        h = (h * m) & 0xFFFFFFFF
        h ^= k
        i += 4
    rest = data[i:]
    if len(rest) == 3:
        h ^= rest[2] << 16
    if len(rest) >= 2:
        h ^= rest[1] << 8
    if len(rest) >= 1:
        h ^= rest[0]
        h = (h * m) & 0xFFFFFFFF
    h ^= h >> 13
    h = (h * m) & 0xFFFFFFFF
    h ^= h >> 15
    return h


def message(subsystem, devpath, action="change", seqnum=1):
    properties = b"".join(f"{k}={v}".encode() + b"\0" for k, v in (
        ("ACTION", action), ("DEVPATH", devpath), ("SUBSYSTEM", subsystem), ("SEQNUM", seqnum)))
    header_size = 40
    header = b"libudev\0" + struct.pack(">I", MAGIC) + struct.pack("=III", header_size, header_size, len(properties)) \
        + struct.pack(">IIII", murmur2(subsystem.encode()), 0, 0, 0)
    return header + properties


def missing():
    """Why such an event cannot reach a monitor here, or None. Sending to the daemon's group takes root, and
    libudev's monitors listen only where the daemon runs or /dev is a devtmpfs."""
    if os.geteuid() != 0:
        return "sending udev events takes root"
    if os.path.exists("/run/udev/control"):
        return None
    with open("/proc/self/mounts") as mounts:
        if any(line.split()[1:3] == ["/dev", "devtmpfs"] for line in mounts):
            return None
    return "no udev daemon and no devtmpfs on /dev: libudev's monitors hear nothing"


def send(subsystem, devpath, action="change"):
    with socket.socket(socket.AF_NETLINK, socket.SOCK_RAW, NETLINK_KOBJECT_UEVENT) as s:
        s.bind((0, 0))
        s.sendto(message(subsystem, devpath, action, seqnum=os.getpid()), (0, UDEV_GROUP))


if __name__ == "__main__":
    send(*sys.argv[1:])
