"""The D-Bus side of the desktop cases' scripted MPRIS players (GDBus from python3-gi): the root and Player
interfaces at /org/mpris/MediaPlayer2 with the properties a case gives, and nothing else, so a property a
case leaves out is one the player does not publish."""

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

ROOT = "org.mpris.MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"
METHODS = {ROOT: ["Raise"], PLAYER: ["PlayPause"]}


def playing(title, artist=None, length_us=300_000_000, position_us=10_000_000):
    """The Player properties of a track that plays, without a cover address."""
    metadata = {"mpris:trackid": GLib.Variant("o", "/track/1"), "xesam:title": GLib.Variant("s", title),
                "mpris:length": GLib.Variant("x", length_us)}
    if artist:
        metadata["xesam:artist"] = GLib.Variant("as", [artist])
    return {"PlaybackStatus": GLib.Variant("s", "Playing"), "Metadata": GLib.Variant("a{sv}", metadata),
            "Position": GLib.Variant("x", position_us)}


def serve(bus, root, player, on_call=None):
    """Publishes the two interfaces on `bus` with the properties `root` and `player` (names to GLib.Variant);
    `on_call(method)` hears each method called."""
    properties = {ROOT: root, PLAYER: player}
    xml = "<node>"
    for interface, values in properties.items():
        xml += f'<interface name="{interface}">'
        xml += "".join(f'<method name="{m}"/>' for m in METHODS[interface])
        xml += "".join(f'<property name="{name}" type="{value.get_type_string()}" access="read"/>'
                       for name, value in values.items())
        xml += "</interface>"
    xml += "</node>"

    def call(connection, sender, path, interface, method, parameters, invocation):
        if on_call:
            on_call(method)
        invocation.return_value(None)

    def get(connection, sender, path, interface, prop):
        return properties[interface][prop]

    for interface in Gio.DBusNodeInfo.new_for_xml(xml).interfaces:
        bus.register_object("/org/mpris/MediaPlayer2", interface, call, get, None)
