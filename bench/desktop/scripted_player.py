#!/usr/bin/python3
"""An MPRIS player of the benchmarks' own, with GDBus (python3-gi): it plays a track whose title is as long as
asked, its position stays where it is, and on request it floods the bus with PropertiesChanged signals.

    scripted_player.py <instance> [--title-bytes N] [--signals N]

Prints "ready" once its name is on the bus; with --signals it floods when a line arrives on its standard
input and prints "flooded" once every signal is sent.
"""

import argparse
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

INTERFACES = """
<node>
  <interface name="org.mpris.MediaPlayer2">
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="PlayPause"/>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Position" type="x" access="read"/>
    <property name="Rate" type="d" access="read"/>
    <property name="Volume" type="d" access="read"/>
    <signal name="Seeked"><arg type="x"/></signal>
  </interface>
</node>
"""
PATH = "/org/mpris/MediaPlayer2"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("instance")
    parser.add_argument("--title-bytes", type=int, default=5)
    parser.add_argument("--signals", type=int, default=0)
    args = parser.parse_args()

    title = ("Title" * (args.title_bytes // 5 + 1))[:args.title_bytes]
    metadata = GLib.Variant("a{sv}", {
        "mpris:trackid": GLib.Variant("o", "/track/1"),
        "xesam:title": GLib.Variant("s", title),
        "xesam:artist": GLib.Variant("as", ["Scripted"]),
        "xesam:album": GLib.Variant("s", "Bench"),
        "mpris:length": GLib.Variant("x", 300_000_000),
    })
    del title
    properties = {
        "Identity": GLib.Variant("s", "Scripted"),
        "DesktopEntry": GLib.Variant("s", "scripted"),
        "PlaybackStatus": GLib.Variant("s", "Playing"),
        "Metadata": metadata,
        "Position": GLib.Variant("x", 10_000_000),  # stays at 10 s while playing
        "Rate": GLib.Variant("d", 1.0),
        "Volume": GLib.Variant("d", 1.0),
    }

    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACES)
    for interface in node.interfaces:
        bus.register_object(PATH, interface, lambda *a: a[-1].return_value(None),
                            lambda _c, _s, _p, _i, name: properties.get(name), None)
    bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                  GLib.Variant("(su)", ("org.mpris.MediaPlayer2." + args.instance, 4)), None,
                  Gio.DBusCallFlags.NONE, -1, None)
    print("ready", flush=True)

    def flood(*_):
        sys.stdin.readline()
        for i in range(args.signals):
            changed = GLib.Variant("(sa{sv}as)", ("org.mpris.MediaPlayer2.Player",
                                                  {"Volume": GLib.Variant("d", (i % 100) / 100)}, []))
            bus.emit_signal(None, PATH, "org.freedesktop.DBus.Properties", "PropertiesChanged", changed)
            if i % 1000 == 999:
                bus.flush_sync(None)
        bus.flush_sync(None)
        print("flooded", flush=True)
        return False

    if args.signals:
        GLib.io_add_watch(GLib.IOChannel.unix_new(0), GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN, flood)
    GLib.MainLoop().run()


if __name__ == "__main__":
    sys.exit(main())
