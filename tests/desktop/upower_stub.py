#!/usr/bin/python3
"""A stand-in for UPower on a bus of the test's own: org.freedesktop.UPower with its display device, whose
State and Percentage the test sets through lines on standard input ("State 1", "Percentage 64"); each change
is announced with PropertiesChanged, as UPower does. It prints "ready" once it owns its name.

    upower_stub.py [--no-battery]
"""

import sys
import threading

from gi.repository import Gio, GLib

NODE = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.freedesktop.UPower.Device">
    <property name="Type" type="u" access="read"/>
    <property name="IsPresent" type="b" access="read"/>
    <property name="State" type="u" access="read"/>
    <property name="Percentage" type="d" access="read"/>
  </interface>
</node>""")
PATH = "/org/freedesktop/UPower/devices/DisplayDevice"
INTERFACE = "org.freedesktop.UPower.Device"

battery = "--no-battery" not in sys.argv
values = {"Type": GLib.Variant("u", 2 if battery else 0), "IsPresent": GLib.Variant("b", battery),
          "State": GLib.Variant("u", 2), "Percentage": GLib.Variant("d", 64.0)}
loop = GLib.MainLoop()
connection = None


def get_property(conn, sender, path, interface, name):
    return values[name]


def set_value(name, text):
    values[name] = GLib.Variant("u", int(text)) if name == "State" else GLib.Variant("d", float(text))
    connection.emit_signal(None, PATH, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                           GLib.Variant("(sa{sv}as)", (INTERFACE, {name: values[name]}, [])))
    connection.flush_sync(None)
    print("set", name, text, flush=True)


def read_commands():
    for line in sys.stdin:
        words = line.split()
        if len(words) == 2:
            GLib.idle_add(lambda w=words: set_value(*w) and False)
    GLib.idle_add(loop.quit)


def acquired(conn, name):
    print("ready", flush=True)


def main():
    global connection
    connection = Gio.bus_get_sync(Gio.BusType.SYSTEM, None)
    connection.register_object(PATH, NODE.interfaces[0], None, get_property, None)
    Gio.bus_own_name_on_connection(connection, "org.freedesktop.UPower", Gio.BusNameOwnerFlags.NONE, acquired, None)
    threading.Thread(target=read_commands, daemon=True).start()
    loop.run()


if __name__ == "__main__":
    main()
