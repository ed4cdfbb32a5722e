#!/usr/bin/env bash
# Scale-out of korvane-server: g_myleaderboard.php (own place of a random
# player) with the boards in Redis, against one, two and three nodes on one
# PostgreSQL and one Redis, wrk against every node at once. Prints the total
# requests/s and the worst p99 of the nodes for each count, and beside them
# the same requests against one node with its boards in memory. Then the
# same one, two and three nodes again, each reading from a Redis replica of
# its own (--boards-read), the writes staying on the one primary.
#
#   bench/backend/nodes.sh [BUILD_DIR]     (default: build/dev)
#   PLAYERS=1000000 DURATION=10s CONNECTIONS=64 THREADS=4 bench/backend/nodes.sh
#   PIN=1 bench/backend/nodes.sh           (each Redis on a core of its own)
#
# CONNECTIONS and THREADS are per node (wrk's and the node's event loops).
# With PIN=1 the primary Redis runs on core 0 and replica n on core n, and
# the nodes and wrk share the cores from 4 up, so that a Redis does not
# compete with the load it serves.
# Starts a throw-away PostgreSQL cluster and Redis with the test scripts
# (tests/backend/pg_cluster.sh, redis_server.sh) and removes them at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/dev}" && pwd)
players=${PLAYERS:-1000000}
duration=${DURATION:-10s}
connections=${CONNECTIONS:-64}
threads=${THREADS:-4}
pin=${PIN:-0}
cores=$(nproc)
server_bin=$build/server/backend/korvane-server
seed_bin=$build/bench/backend/korvane-backend-seed
for bin in "$server_bin" "$seed_bin"; do
  [ -x "$bin" ] || { echo "nodes.sh: $bin missing; build korvane-server and bench/backend first" >&2; exit 1; }
done
command -v wrk >/dev/null || { echo "nodes.sh: wrk missing (apt-get install wrk)" >&2; exit 1; }

work=$(mktemp -d /tmp/korvane-nodes.XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -d "$work/pg" ] && "$root/tests/backend/pg_cluster.sh" stop "$work/pg" || true
  for r in "$work"/replica* "$work/redis"; do
    [ -d "$r" ] && "$root/tests/backend/redis_server.sh" stop "$r" || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

. "$root/bench/backend/lib.sh"

write_my_lua "$work/my.lua" "$players"

PG_CLUSTER_OPTIONS="-c fsync=on -c synchronous_commit=off" "$root/tests/backend/pg_cluster.sh" start "$work/pg" >/dev/null
"$root/tests/backend/redis_server.sh" start "$work/redis" >/dev/null
pg_url=$(cat "$work/pg/url")
redis_url=$(cat "$work/redis/url")
# on_core CORE DIR: the Redis started in DIR, all its threads, on one core.
on_core() { [ "$pin" = 1 ] && taskset -apc "$1" "$(cat "$2/pid")" >/dev/null || true; }
# run_loaded COMMAND... &: a node or wrk, off the cores of the Redis
# processes. Only in the background: it execs, so that $! is the command's
# own pid.
run_loaded() { if [ "$pin" = 1 ]; then exec taskset -c "4-$((cores - 1))" "$@"; else exec "$@"; fi; }
on_core 0 "$work/redis"
echo "seeding $players players in PostgreSQL..."
"$seed_bin" "$pg_url" "$players"

ports=()
# start_node BOARDS [FLAGS...]: one more node; waits for its start line.
start_node() {
  local port n begin end boards=$1
  shift
  port=$(free_port)
  n=${#ports[@]}
  begin=$(date +%s.%N)
  run_loaded "$server_bin" --listen "127.0.0.1:$port" --db "$pg_url" --boards "$boards" --threads "$threads" \
    --rate-limit 0 --max-raise 1000000000000 --raises-per-minute 0 "$@" >"$work/node$n.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 3000); do grep -q "listening on" "$work/node$n.log" 2>/dev/null && break; sleep 0.02; done
  end=$(date +%s.%N)
  grep -q "listening on" "$work/node$n.log" || { cat "$work/node$n.log" >&2; exit 1; }
  echo "  node $n on port $port: start-up $(echo "$end - $begin" | bc) s; $(grep -o 'boards [a-z]* [^)]*' "$work/node$n.log" | tail -1)"
  ports+=("$port")
}

# load LABEL: wrk against every node at once; total requests/s, worst p99.
load() {
  local i wpids=()
  for i in "${!ports[@]}"; do
    run_loaded wrk --latency -t"$threads" -c"$connections" -d"$duration" -s "$work/my.lua" "http://127.0.0.1:${ports[$i]}" \
      >"$work/wrk$i.out" &
    wpids+=($!)
  done
  wait "${wpids[@]}"
  local total=0 worst=0 errors=""
  for i in "${!ports[@]}"; do
    total=$(awk -v t="$total" '/Requests\/sec/ {printf "%.0f", t + $2}' "$work/wrk$i.out")
    # wrk prints 850.00us, 6.87ms or 1.20s: in milliseconds, the larger one.
    worst=$(awk -v w="$worst" '$1 == "99%" {
      t = $2; v = t + 0
      if (t ~ /us$/) v = v / 1000; else if (t !~ /ms$/) v = v * 1000
      printf "%.2f", (v > w ? v : w)}' "$work/wrk$i.out")
    errors+=$(awk '/Non-2xx|Socket errors/ {printf "node%s: %s ", i, $0}' i="$i" "$work/wrk$i.out")
  done
  printf '%-26s %10s req/s   worst p99 %8s ms   %s\n' "$1" "$total" "$worst" "$errors"
}

echo "one node, boards in memory:"
start_node memory
load "memory, 1 node"
kill "${pids[-1]}"; wait "${pids[-1]}" 2>/dev/null || true
ports=()

echo "boards in Redis:"
for n in 1 2 3; do
  start_node "$redis_url"
  load "redis, $n node(s)"
done
for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
wait 2>/dev/null || true
pids=()
ports=()

echo "boards in Redis, each node reading from a replica of its own:"
for n in 1 2 3; do
  "$root/tests/backend/redis_server.sh" start "$work/replica$n" "$redis_url" >/dev/null
  on_core "$n" "$work/replica$n"
  start_node "$redis_url" --boards-read "$(cat "$work/replica$n/url")"
  load "redis + replicas, $n node(s)"
done
echo "players $players, per node: wrk -t$threads -c$connections -d$duration, --threads $threads, PIN=$pin; Redis $(redis-cli -u "$redis_url" info memory | awk -F: '/^used_memory_human/ {print $2}' | tr -d '\r') used"
