#!/usr/bin/env bash
# Resident memory of the relay process (perl + PlaybackRelay.so) while a real player plays a track with a
# 1 MiB cover, sampled over several polls; goal ≤ 15 MB. Runs on a private session bus of its own.
#   bench/relay_memory.sh [build directory]    (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
# The relay sits in the build's mirror of <prefix>/<libdir>/nolta/.
relay_dir="$build/$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")/nolta"
goal_kb=$((15 * 1024))

work=$(mktemp -d /tmp/nolta-relay-memory-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

wait_for() {  # wait_for <seconds> <command...>: polls until the command succeeds
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || { echo "timed out: $*" >&2; exit 1; }
    sleep 0.1
  done
}

export HOME="$work" XDG_RUNTIME_DIR="$work" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" --print-address=1 \
  > "$work/address" 2>/dev/null &
pids+=($!)
wait_for 30 test -s "$work/address"

mkdir "$work/music"
ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=440:duration=600" \
  -metadata title="Memory" -metadata artist="Bench" -metadata album="Relay" "$work/music/track.ogg"
# Noise does not compress: an 840x840 noise PNG is about 1 MiB.
ffmpeg -nostdin -loglevel error -f lavfi -i "nullsrc=s=840x840,geq=r=random(1)*255:g=random(2)*255:b=random(3)*255" \
  -frames:v 1 "$work/music/cover.png"

mpv --no-config --script=/usr/lib/mpv-mpris/mpris.so --no-terminal --vo=null --ao=null \
  "$work/music/track.ogg" < /dev/null > /dev/null 2>&1 &
pids+=($!)
wait_for 30 sh -c '[ "$(playerctl status 2>/dev/null)" = Playing ]'

/usr/bin/perl "$relay_dir/playback-relay.pl" "$relay_dir/PlaybackRelay.so" > "$work/lines" 2>/dev/null &
relay=$!
pids+=($relay)
wait_for 30 grep -q '"artwork":"' "$work/lines"

peak=0
for _ in $(seq 1 16); do  # eight seconds: four polls
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$relay/status")
  [ "$rss" -gt "$peak" ] && peak=$rss
  sleep 0.5
done
hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$relay/status")
[ "$hwm" -gt "$peak" ] && peak=$hwm  # the kernel's high-water mark also covers moments between samples

printf 'cover: %d bytes\n' "$(stat -c %s "$work/music/cover.png")"
awk -v kb="$peak" 'BEGIN { printf "relay resident memory: %.1f MB at most (goal <= 15 MB)\n", kb / 1024 }'
[ "$peak" -le "$goal_kb" ]
