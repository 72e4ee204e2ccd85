#!/usr/bin/env bash
# Records real relay lines as fuzzing seeds: the relay of a build beside a real player (mpv over MPRIS) on a
# private session bus, through play, pause, seek and a track with a small cover, one line per seed file.
#   tests/fuzz/record_corpus.sh [build directory]    (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
share="$build/lib/nolta"
out=tests/fuzz/corpus
work=$(mktemp -d /tmp/nolta-corpus-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work" XDG_RUNTIME_DIR="$work" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$work/bus" ] && break; sleep 0.1; done

mkdir "$work/a" "$work/b"
ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=440:duration=300" \
  -metadata title="Grüße aus \"Köln\" / Ω" -metadata artist="Bänd" -metadata album="LP" "$work/a/track.ogg"
ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=660:duration=120" \
  -metadata title="Second" -metadata artist="Other" "$work/b/track.ogg"
ffmpeg -nostdin -loglevel error -f lavfi -i "color=c=red:s=8x8" -frames:v 1 "$work/b/cover.png"

mpv --no-config --script=/usr/lib/mpv-mpris/mpris.so --no-terminal --vo=null --ao=null --input-ipc-server="$work/mpv" \
  "$work/a/track.ogg" "$work/b/track.ogg" </dev/null >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ "$(playerctl status 2>/dev/null)" = Playing ] && break; sleep 0.1; done

/usr/bin/perl "$share/playback-relay.pl" "$share/PlaybackRelay.so" > "$work/lines" 2>/dev/null &
pids+=($!)
sleep 1; playerctl pause; sleep 1; playerctl play; playerctl position 42; sleep 1
playerctl next; sleep 2; playerctl pause; sleep 1; playerctl stop || true; sleep 1

rm -f "$out"/line-* "$out"/stream
cp "$work/lines" "$out/stream"
n=0
while IFS= read -r line; do
  printf '%s\n' "$line" > "$out/line-$n"
  n=$((n + 1))
done < "$work/lines"
echo "recorded $n lines into $out"
