#!/usr/bin/env bash
# Online boss fight between two headless games over a fresh korvane-rooms on
# loopback: for each run, the real seconds of the first level (from the
# fight's start to its first level won, or to the fight's end when it ends
# there) on host and joiner, and the round trip the room screen measured
# (a room property echoed by the service; at most one a second, polled once
# a frame, so it cannot read below a frame). Online runs keep to the wall
# clock, so these are real times.
#
#   RUNS=5 FAULTS=loss=0.05,delay=50 BUILD=build/dev bench/online/match.sh
#
# FAULTS (empty by default) goes to both games' --rooms-faults.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build/dev}
game=$build/src/app/korvane
rooms=$build/server/rooms/korvane-rooms
for bin in "$game" "$rooms"; do [ -x "$bin" ] || { echo "match.sh: $bin missing; build it first" >&2; exit 1; }; done
runs=${RUNS:-5}
faults=()
[ -n "${FAULTS:-}" ] && faults=(--rooms-faults "$FAULTS")

work=$(mktemp -d /tmp/korvane-online.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
port=$((20000 + RANDOM % 20000))
"$rooms" --listen "127.0.0.1:$port" >"$work/rooms.log" 2>&1 &
pids+=($!)
sleep 0.5

printf '%-4s %-9s %12s %12s %10s %10s\n' run result host_level_s join_level_s host_rtt join_rtt
for run in $(seq 1 "$runs"); do
  for side in host join; do
    mkdir -p "$work/$run.$side"
    "$game" --headless --autoplay "online-$side" --rooms "127.0.0.1:$port" --online-mode bossfight \
      --frames 200000 --seed "$run" "${faults[@]}" --data-dir "$work/$run.$side" \
      --summary "$work/$run.$side.json" >/dev/null 2>"$work/$run.$side.log" &
    pids+=($!)
    [ "$side" = host ] && sleep 2
  done
  wait "${pids[@]:1}" || true
  pids=("${pids[0]}")
  python3 - "$work/$run.host.json" "$work/$run.join.json" "$run" <<'PY'
import json, sys
h, j = (json.load(open(p)) for p in sys.argv[1:3])
print("%-4s %-9s %12.2f %12.2f %10.1f %10.1f" % (sys.argv[3], h["result"], h["first_level_wall_seconds"],
      j["first_level_wall_seconds"], h["round_trip_ms"], j["round_trip_ms"]))
PY
done
