#!/usr/bin/env bash
# Campaign per weapon: the expert bot plays the whole boss fight alone with
# each weapon of data/weapons.json on ship 1, for each seed; a row a weapon
# with the levels won per seed and the game seconds per level won.
#
#   SEEDS="1 2 3" DIFFICULTY=normal FRAMES=108000 JOBS=6 BUILD=build/dev bench/campaign/weapons.sh
#
# A run stops after FRAMES frames (default 30 game minutes) as a timeout: a
# weapon the bot cannot use well never ends its fight otherwise.
# The bot flies over the disc launcher's landed discs where that is safe,
# so that row shows the launcher with its pick-ups.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build/dev}
game=$build/src/app/korvane
[ -x "$game" ] || { echo "weapons.sh: $game missing; build korvane first" >&2; exit 1; }
seeds=${SEEDS:-1 2 3}
difficulty=${DIFFICULTY:-normal}
jobs=${JOBS:-6}
frames=${FRAMES:-108000}
weapons=$(python3 -c 'import json,sys; print(" ".join("%d:%s" % (w["id"], w["name"]) for w in json.load(open(sys.argv[1]))["weapons"]))' \
  "$root/data/weapons.json")

work=$(mktemp -d /tmp/korvane-weapons.XXXXXX)
trap 'rm -rf "$work"' EXIT
run_one() {  # weapon seed
  local out=$work/$1.$2
  mkdir -p "$out.data"
  "$game" --headless --autoplay bossfight --players 1 --difficulty "$difficulty" --seed "$2" \
    --autoplay-weapon "$1" --frames "$frames" --data-dir "$out.data" --summary "$out.json" >/dev/null 2>"$out.log" || true
  rm -rf "$out.data"
}
export -f run_one
export work game difficulty frames
for w in $weapons; do for s in $seeds; do echo "${w%%:*} $s"; done; done | xargs -P "$jobs" -L 1 bash -c 'run_one "$@"' _

printf '%-10s' weapon; for s in $seeds; do printf ' seed%-3s' "$s"; done; printf ' s/level\n'
for w in $weapons; do
  id=${w%%:*}
  printf '%-10s' "${w#*:}"
  won=0; seconds=0
  for s in $seeds; do
    f=$work/$id.$s.json
    if [ -s "$f" ]; then
      read -r result levels secs < <(python3 -c 'import json,sys; j=json.load(open(sys.argv[1])); print(j["result"], j["levels_won"], j["game_seconds"])' "$f")
      [ "$result" = victory ] && cell=W || cell=$levels
      won=$((won + levels)); seconds=$(python3 -c "print($seconds + $secs)")
    else
      cell='?'
    fi
    printf ' %-7s' "$cell"
  done
  if [ "$won" -gt 0 ]; then python3 -c "print(' %.1f' % ($seconds / $won))"; else echo ' -'; fi
done
