#!/usr/bin/env bash
# Levels the bot reaches per seed in the normal campaign, one and two
# players, how many seeds clear level 1 and level 3, and where the lives go.
#
#   bench/campaign/novice.sh [--skill novice|expert] [--seeds N] [--jobs N] [--binary PATH]
set -euo pipefail

skill=novice
seeds=10
jobs=6
binary="$(dirname "$0")/../../build/dev/src/app/korvane"
while [[ $# -gt 0 ]]; do
  case "$1" in
    --skill|--autoplay-skill) skill="$2"; shift 2 ;;
    --seeds) seeds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --binary) binary="$2"; shift 2 ;;
    -h|--help) sed -n '2,5p' "$0"; exit 0 ;;
    *) echo "novice.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[[ -x "$binary" ]] || { echo "novice.sh: no game binary at $binary (build the dev preset first)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

run() {  # players seed
  local dir="$work/p$1-s$2"
  mkdir -p "$dir/data"
  # 30 minutes of game at 60 frames a second bounds a run that stalls.
  SDL_AUDIODRIVER=dummy "$binary" --headless --frames 108000 --seed "$2" --data-dir "$dir/data" \
    --autoplay bossfight --players "$1" --difficulty normal --autoplay-skill "$skill" \
    --summary "$dir/summary.json" >"$dir/log.txt" 2>&1 || true
}
export -f run
export work binary skill

for players in 1 2; do
  for seed in $(seq 1 "$seeds"); do echo "$players $seed"; done
done | xargs -P "$jobs" -n 2 bash -c 'run "$0" "$1"'

field() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$1" "$2" 2>/dev/null || echo "?"; }

for players in 1 2; do
  echo "skill $skill, $players player(s), normal"
  printf '%5s %11s %9s %11s %13s\n' seed levels_won result lives_lost game_seconds
  one=0; three=0
  for seed in $(seq 1 "$seeds"); do
    f="$work/p$players-s$seed/summary.json"
    won="$(field "$f" levels_won)"
    printf '%5s %11s %9s %11s %13.0f\n' "$seed" "$won" "$(field "$f" result)" "$(field "$f" lives_lost)" \
      "$(field "$f" game_seconds | sed 's/?/0/')"
    [[ "$won" =~ ^[0-9]+$ ]] || continue
    (( won >= 1 )) && one=$((one + 1))
    (( won >= 3 )) && three=$((three + 1))
  done
  echo "cleared level 1: $one of $seeds; cleared level 3: $three of $seeds"
  echo "lives lost, by level and the boss weapon firing at the time:"
  cat "$work"/p"$players"-s*/log.txt | sed -n 's/.*bot: life lost on level \([0-9]*\) (\(.*\))/level \1: \2/p' |
    sed 's/Boss [0-9]*_\([a-z_]*\)(Clone)/\1/' | sort | uniq -c | sort -k3,3n -k1,1nr
  echo
done
