"""The music panel on the desktop: a real player (mpv with its MPRIS plugin) on the session's bus, tracks
made by ffmpeg, and a loopback web server standing in for the artwork search."""

import http.server
import json
import os
import subprocess
import threading
import urllib.parse

MPV_MPRIS = "/usr/lib/mpv-mpris/mpris.so"


def make_track(folder, name, title, artist, album, seconds=200, tone=440, cover=None):
    """A tagged track; `cover` (an ffmpeg colour such as "0xe07020") adds a sidecar cover.png beside it,
    which the MPRIS plugin publishes as the track's art."""
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name)
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
                    "-i", f"sine=frequency={tone}:duration={seconds}", "-metadata", "title=" + title,
                    "-metadata", "artist=" + artist, "-metadata", "album=" + album, path], check=True, timeout=120)
    if cover:
        png(os.path.join(folder, "cover.png"), cover)
    return path


def png(path, colour, size=64):
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
                    "-i", f"color=c={colour}:s={size}x{size}", "-frames:v", "1", path], check=True, timeout=60)
    with open(path, "rb") as f:
        return f.read()


class Player:
    """mpv playing `files` in a loop, reached through playerctl on the session's bus."""

    def __init__(self, session, files):
        self.s = session
        self.process = session._spawn("mpv", ["mpv", "--no-config", "--script=" + MPV_MPRIS, "--no-terminal",
                                              "--vo=null", "--ao=null", "--loop-playlist=inf", *files])

    def ctl(self, *arguments):
        done = subprocess.run(["playerctl", "-p", "mpv", *arguments], env=self.s.env(), capture_output=True,
                              text=True, timeout=30)
        return done.stdout.strip()

    def status(self):
        return self.ctl("status")

    def title(self):
        return self.ctl("metadata", "title")

    def position(self):
        try:
            return float(self.ctl("position"))
        except ValueError:
            return -1.0

    def quit(self):
        self.s.end(self.process)


class ScriptedSearch:
    """A web server on a loopback port whose answers come from `route(path)`: (status, body bytes). Records
    the paths asked for, in order."""

    def __init__(self, route):
        self.requests = []
        search = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                search.requests.append(self.path)
                status, body = route(self.path)
                self.send_response(status)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                try:
                    self.wfile.write(body)
                except (BrokenPipeError, ConnectionResetError):
                    pass  # a client that stops reading at its bound

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    @property
    def address(self):
        return f"http://127.0.0.1:{self.port}"

    def asked(self, prefix):
        return [r for r in self.requests if r.startswith(prefix)]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class CoverSearch(ScriptedSearch):
    """The artwork search on a loopback port: every term finds one song whose 100 × 100 cover lies on this
    server; the 600 × 600 one is `covers[term]`. Records the paths asked for."""

    def __init__(self, covers):
        self.covers = covers
        super().__init__(self.answer)

    def answer(self, path):
        url = urllib.parse.urlsplit(path)
        if url.path == "/search":
            term = urllib.parse.parse_qs(url.query).get("term", [""])[0]
            address = f"http://127.0.0.1:{self.port}/covers/{urllib.parse.quote(term)}/100x100bb.png"
            return 200, json.dumps({"resultCount": 1, "results": [{"artworkUrl100": address}]}).encode()
        parts = url.path.split("/")
        if len(parts) == 4 and parts[1] == "covers" and parts[3] == "600x600bb.png":
            body = self.covers.get(urllib.parse.unquote(parts[2]))
            if body:
                return 200, body
        return 404, b"not here"

    def searches(self):
        return [r for r in self.requests if r.startswith("/search?")]


def gated_relay(titles, gates, pid=0):
    """A Perl stand-in for the relay: a line for each of `titles` in turn, without artwork, the next one only
    once a file named by its index exists in the folder `gates` (see open_gate); then it stays quiet. A `pid`
    names the player's process in each line."""
    names = ", ".join(json.dumps(t) for t in titles)
    return f'''$| = 1;
my @titles = ({names});
for my $i (0 .. $#titles) {{
    print "{{\\"title\\":\\"$titles[$i]\\",\\"artist\\":\\"Band\\",\\"album\\":\\"LP\\",\\"duration\\":300,\\"elapsed\\":1,\\"playing\\":true,\\"rate\\":1,\\"pid\\":{pid}}}\\n";
    select(undef, undef, undef, 0.05) until -e "{gates}/$i";
}}
sleep 1000 while 1;
'''


def open_gate(gates, index):
    """Lets the gated relay go on past the track at `index`."""
    os.makedirs(gates, exist_ok=True)
    open(os.path.join(gates, str(index)), "w").close()


def search_path(title, artist="Band"):
    """The search the fetcher sends for a track."""
    return "/search?term=" + urllib.parse.quote(f"{artist} {title}", safe="") + "&entity=song&limit=1"


def answer_naming(search, cover_path):
    """A search answer whose one song's 100 × 100 cover is `cover_path` (…/100x100bb.png) on `search`."""
    return json.dumps({"resultCount": 1, "results": [{"artworkUrl100": search.address + cover_path}]}).encode()

