#!/usr/bin/env bash
# Campaign balance table: the bot plays the whole boss fight for every bot
# skill, player count, difficulty and seed, and the table shows who won.
#
#   bench/campaign/balance.sh [SKILLS]            (default: the skills the game knows)
#   SEEDS="1 2 3" PLAYERS="1 2" DIFFICULTIES="normal hard" JOBS=6 BUILD=build/dev \
#     bench/campaign/balance.sh "novice expert"
#
# SKILLS is a space-separated list given to --autoplay-skill; "default" plays
# without that flag (the only choice while the game has no skill option).
# Each cell is W (victory) or the number of levels won before the defeat;
# the last column counts the victories.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build/dev}
game=$build/src/app/korvane
[ -x "$game" ] || { echo "balance.sh: $game missing; build korvane first" >&2; exit 1; }
seeds=${SEEDS:-$(seq -s ' ' 1 10)}
players=${PLAYERS:-1 2}
difficulties=${DIFFICULTIES:-normal hard}
jobs=${JOBS:-6}

if [ $# -ge 1 ] && [ -n "$1" ]; then
  skills=$1
elif "$game" --help 2>/dev/null | grep -q -- '--autoplay-skill'; then
  # CLI11 lists the allowed values as TEXT:{a,b} beside the option.
  skills=$("$game" --help | grep -- '--autoplay-skill' | sed -n 's/.*{\([^}]*\)}.*/\1/p' | tr ',' ' ' | head -1)
  skills=${skills:-novice expert}
else
  skills=default
fi

work=$(mktemp -d /tmp/korvane-balance.XXXXXX)
trap 'rm -rf "$work"' EXIT

run_one() {  # skill players difficulty seed
  local skill=$1 p=$2 d=$3 s=$4
  local out=$work/$skill.$p.$d.$s
  local flags=()
  [ "$skill" = default ] || flags=(--autoplay-skill "$skill")
  mkdir -p "$out.data"
  "$game" --headless --autoplay bossfight --players "$p" --difficulty "$d" --seed "$s" \
    "${flags[@]}" --data-dir "$out.data" --summary "$out.json" >/dev/null 2>"$out.log" || true
  rm -rf "$out.data"
}
export -f run_one
export work game

for skill in $skills; do
  for p in $players; do
    for d in $difficulties; do
      for s in $seeds; do echo "$skill $p $d $s"; done
    done
  done
done | xargs -P "$jobs" -L 1 bash -c 'run_one "$@"' _

cell() {  # summary file -> W, a level count, or ? when the run wrote nothing
  local f=$1
  if [ ! -s "$f" ]; then echo "?"; return; fi
  local result levels
  result=$(sed -n 's/.*"result":"\([a-z]*\)".*/\1/p' "$f")
  levels=$(sed -n 's/.*"levels_won":\([0-9]*\).*/\1/p' "$f")
  if [ "$result" = victory ]; then echo W; else echo "${levels:-?}"; fi
}

printf '%-8s %-7s %-6s' skill players mode
for s in $seeds; do printf ' %3s' "$s"; done
printf '  wins\n'
for skill in $skills; do
  for p in $players; do
    for d in $difficulties; do
      printf '%-8s %-7s %-6s' "$skill" "$p" "$d"
      wins=0 total=0
      for s in $seeds; do
        c=$(cell "$work/$skill.$p.$d.$s.json")
        [ "$c" = W ] && wins=$((wins + 1))
        total=$((total + 1))
        printf ' %3s' "$c"
      done
      printf '  %d/%d\n' "$wins" "$total"
    done
  done
done
