#!/usr/bin/env bash
# Kills the game at random moments (first launches within their first
# 300 ms included) and follows every kill with a normal start. Each normal
# start must succeed, and what it saved must still be there after the next
# kill: no key lost, no counter backwards, the same identity.
#   kill_test.sh KORVANE [CHAINS] [ROUNDS]   (CHAINS x ROUNDS kills)
set -euo pipefail
korvane=$1
chains=${2:-20}
rounds=${3:-5}
parallel=${KILL_TEST_PARALLEL:-5}
seed=${KILL_TEST_SEED:-$(date +%s)}
echo "kill test: $chains chains x $rounds kills, seed $seed"
work=$(mktemp -d "${TMPDIR:-/tmp}/korvane-kill-XXXXXX")
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
# Nothing answers on port 9, so no start reaches another test's server.
offline=(--backend http://127.0.0.1:9/ --rooms 127.0.0.1:9)
counters="appOpens startups menuOpens gametime tickets bossFight_1p option_normal boss1_record"

# One chain: a data directory that starts empty, killed and started in turn.
chain() {
  local id=$1 dir=$work/chain$1 previous="" identity="" round
  RANDOM=$((seed + id * 7919))
  for ((round = 0; round < rounds; round++)); do
    # A first launch dies within 300 ms; later ones up to 1.5 s in, mid-match.
    local limit=$((round == 0 ? 300 : 1500))
    local delay_ms=$(((RANDOM * 32768 + RANDOM) % (limit + 1)))
    "$korvane" --headless --autoplay bossfight --players 1 --data-dir "$dir" "${offline[@]}" \
      >/dev/null 2>&1 &
    local pid=$!
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true

    local where="chain $id round $round (killed after ${delay_ms} ms)"
    if ! "$korvane" --headless --frames 30 --data-dir "$dir" "${offline[@]}" >/dev/null 2>"$dir.err"; then
      echo "FAIL $where: the next start failed: $(head -c 400 "$dir.err")"
      return 1
    fi
    local dump
    if ! dump=$("$korvane" --dump-store --data-dir "$dir" 2>"$dir.err"); then
      echo "FAIL $where: --dump-store failed: $(head -c 400 "$dir.err")"
      return 1
    fi
    local left
    left=$(cd "$dir" && ls -A | grep -E '\.tmp-|\.new-|-journal$' || true)
    if [[ -n $left ]]; then
      echo "FAIL $where: left-over files after a normal start: $left"
      return 1
    fi
    local id_now
    id_now=$(cat "$dir/device_id")
    if [[ -n $identity && $id_now != "$identity" ]]; then
      echo "FAIL $where: the device id changed"
      return 1
    fi
    identity=$id_now
    if [[ -n $previous ]]; then
      local problems
      problems=$(awk -F'\t' -v counters="$counters" '
        BEGIN { n = split(counters, list, " "); for (i = 1; i <= n; i++) counter[list[i]] = 1 }
        FNR == NR { old[$1] = $3; type[$1] = $2; next }
        { now[$1] = $3 }
        END {
          for (k in old) {
            if (k == "Online_Warning") continue
            if (!(k in now)) print "lost " k
            else if ((k in counter) && now[k] + 0 < old[k] + 0) print k " went back from " old[k] " to " now[k]
          }
          if (now["appOpens"] + 0 <= old["appOpens"] + 0) print "appOpens did not count the last start"
        }' <(printf '%s\n' "$previous") <(printf '%s\n' "$dump"))
      if [[ -n $problems ]]; then
        echo "FAIL $where: $problems"
        return 1
      fi
    fi
    previous=$dump
  done
}

failed=0
pids=()
for ((c = 0; c < chains; c++)); do
  chain "$c" &
  pids+=($!)
  if ((${#pids[@]} >= parallel)); then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
if ((failed)); then
  echo "kill test failed (seed $seed)"
  exit 1
fi
echo "kill test passed: $((chains * rounds)) kills"
