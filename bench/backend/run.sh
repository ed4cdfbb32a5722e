#!/usr/bin/env bash
# Load test of korvane-server with a million players, on SQLite and on
# PostgreSQL, each figure beside its bare reference and the ratio:
#   g_myleaderboard.php, g_topleaderboard.php: nginx answering the same paths
#     with bodies of the same sizes from its configuration (the machine's ceiling);
#   u_tickets.php: korvane-backend-plain-writer, the same SQLite transaction
#     in a plain single-threaded loop;
#   start-up and memory: the time to the start line, and the database file.
#
#   bench/backend/run.sh [BUILD_DIR]        (default: build/dev)
#   PLAYERS=1000000 DURATION=10s CONNECTIONS=64 THREADS=4 bench/backend/run.sh
#   BEFORE=/path/to/older/korvane-server bench/backend/run.sh   # also runs that one, side by side
#
# THREADS is wrk's threads, nginx's workers and our event loops alike.
# BEFORE_ARGS are extra arguments for the older server (default none).
# Installs wrk and nginx-light from Debian when they are missing (nothing
# else), starts a throw-away PostgreSQL cluster with tests/backend/pg_cluster.sh,
# and cleans up everything it started.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/dev}" && pwd)
players=${PLAYERS:-1000000}
duration=${DURATION:-10s}
connections=${CONNECTIONS:-64}
threads=${THREADS:-4}
server_bin=$build/server/backend/korvane-server
seed_bin=$build/bench/backend/korvane-backend-seed
writer_bin=$build/bench/backend/korvane-backend-plain-writer
before_bin=${BEFORE:-}
read -r -a before_args <<<"${BEFORE_ARGS:-}"
for bin in "$server_bin" "$seed_bin" "$writer_bin" ${before_bin:+"$before_bin"}; do
  [ -x "$bin" ] || { echo "run.sh: $bin missing; build korvane-server and bench/backend first" >&2; exit 1; }
done

if ! command -v wrk >/dev/null || [ ! -x /usr/sbin/nginx ]; then
  sudo_cmd=""
  [ "$(id -u)" = 0 ] || sudo_cmd=sudo
  $sudo_cmd apt-get install -y --no-install-recommends wrk nginx-light >/dev/null
fi

work=$(mktemp -d /tmp/korvane-bench.XXXXXX)
chmod 755 "$work"  # the PostgreSQL cluster runs as the postgres user when started as root
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -d "$work/pg" ] && "$root/tests/backend/pg_cluster.sh" stop "$work/pg" || true
  rm -rf "$work"
}
trap cleanup EXIT

. "$root/bench/backend/lib.sh"

write_my_lua "$work/my.lua" "$players"
cat >"$work/top.lua" <<'LUA'
wrk.method = "POST"
wrk.path = "/g_topleaderboard.php"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.body = ""
LUA
cat >"$work/tickets.lua" <<LUA
local players = $players
request = function()
  local body = "tag=bench" .. math.random(1, players) .. "&tickets=" .. math.random(0, 1000000)
  return wrk.format("POST", "/u_tickets.php", {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end
LUA

declare -A rps p99
# load KEY SCRIPT BASE-URL: one wrk run; its figures under KEY.
load() {
  local out errors
  out=$(wrk --latency -t"$threads" -c"$connections" -d"$duration" -s "$2" "$3")
  rps[$1]=$(awk '/Requests\/sec/ {printf "%.0f", $2}' <<<"$out")
  p99[$1]=$(awk '$1 == "99%" {print $2}' <<<"$out")
  errors=$(awk '/Non-2xx|Socket errors/ {print}' <<<"$out" | tr '\n' ' ')
  printf '  %-28s %10s req/s   p99 %9s   %s\n' "$1" "${rps[$1]}" "${p99[$1]}" "$errors"
}

declare -A startup memory
# run_server NAME DB BINARY ARGS...: start a server, note its start-up time
# and memory, load it, stop it.
run_server() {
  local name=$1 db=$2 bin=$3 port pid begin end
  shift 3
  port=$(free_port)
  begin=$(date +%s.%N)
  "$bin" --listen "127.0.0.1:$port" --db "$db" --rate-limit 0 --max-raise 1000000000000 \
    --raises-per-minute 0 "$@" >"$work/$name.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  for _ in $(seq 1200); do grep -q "listening on" "$work/$name.log" 2>/dev/null && break; sleep 0.02; done
  end=$(date +%s.%N)
  startup[$name]=$(echo "$end - $begin" | bc)
  sleep 1
  memory[$name]=$(awk '/VmRSS/ {printf "%.0f", $2 / 1024}' "/proc/$pid/status")
  echo "$name: $(grep -o 'listening on.*' "$work/$name.log"); start-up ${startup[$name]} s, ${memory[$name]} MB resident"
  sizes=()
  for s in g_myleaderboard.php g_topleaderboard.php u_tickets.php; do
    sizes+=("$(curl -s -X POST --data "tag=bench1&tickets=0" "http://127.0.0.1:$port/$s" | wc -c)")
  done
  load "$name my" "$work/my.lua" "http://127.0.0.1:$port"
  load "$name top" "$work/top.lua" "http://127.0.0.1:$port"
  load "$name tickets" "$work/tickets.lua" "http://127.0.0.1:$port"
  kill "$pid"
  wait "$pid" || true
}

echo "seeding $players players in SQLite..."
"$seed_bin" "sqlite:$work/seeded.sqlite" "$players"
db_mb=$(du -m "$work/seeded.sqlite" | cut -f1)
cp "$work/seeded.sqlite" "$work/writer.sqlite"
echo "plain writer on the same database:"
writer_out=$("$writer_bin" "$work/writer.sqlite" "$players" "${duration%s}")
echo "  $writer_out"
rps[writer]=$(awk '{printf "%.0f", $1}' <<<"$writer_out")

cp "$work/seeded.sqlite" "$work/ours.sqlite"
run_server "sqlite" "sqlite:$work/ours.sqlite" "$server_bin" --threads "$threads"
if [ -n "$before_bin" ]; then
  cp "$work/seeded.sqlite" "$work/before.sqlite"
  run_server "sqlite-before" "sqlite:$work/before.sqlite" "$before_bin" "${before_args[@]}"
fi

echo "starting a PostgreSQL cluster and seeding $players players..."
# Durability like SQLite's WAL with synchronous=NORMAL: every commit is
# written out, the last ones may be lost on power failure, nothing corrupts.
PG_CLUSTER_OPTIONS="-c fsync=on -c synchronous_commit=off" "$root/tests/backend/pg_cluster.sh" start "$work/pg" >/dev/null
pg_url=$(cat "$work/pg/url")
"$seed_bin" "$pg_url" "$players"
run_server "postgresql" "$pg_url" "$server_bin" --threads "$threads"
if [ -n "$before_bin" ]; then
  run_server "postgresql-before" "$pg_url" "$before_bin" "${before_args[@]}"
fi

# The ceiling: nginx answering the same paths with bodies of the same sizes.
pad() { head -c "$1" /dev/zero | tr '\0' 'x'; }
nginx_port=$(free_port)
mkdir -p "$work/nginx"
cat >"$work/nginx.conf" <<NGINX
daemon off;
worker_processes $threads;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  keepalive_requests 1000000;
  client_body_temp_path $work/nginx/body;
  server {
    listen 127.0.0.1:$nginx_port;
    location = /g_myleaderboard.php { default_type text/plain; return 200 "$(pad "${sizes[0]}")"; }
    location = /g_topleaderboard.php { default_type application/json; return 200 "$(pad "${sizes[1]}")"; }
    location = /u_tickets.php { default_type text/plain; return 200 "$(pad "${sizes[2]}")"; }
  }
}
NGINX
/usr/sbin/nginx -c "$work/nginx.conf" -e "$work/nginx/error.log" &
pids+=($!)
sleep 0.5
echo "nginx:"
load "nginx my" "$work/my.lua" "http://127.0.0.1:$nginx_port"
load "nginx top" "$work/top.lua" "http://127.0.0.1:$nginx_port"
load "nginx tickets" "$work/tickets.lua" "http://127.0.0.1:$nginx_port"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
echo
echo "players $players, wrk -t$threads -c$connections -d$duration, answer sizes ${sizes[*]} bytes, database file $db_mb MB"
printf '%-20s %-22s %-28s %-28s %s\n' server script ours reference ratio
servers=(sqlite postgresql)
[ -n "$before_bin" ] && servers=(sqlite sqlite-before postgresql postgresql-before)
for s in "${servers[@]}"; do
  printf '%-20s %-22s %-28s %-28s %s\n' "$s" g_myleaderboard "${rps[$s my]}/s (p99 ${p99[$s my]})" \
    "nginx ${rps[nginx my]}/s (p99 ${p99[nginx my]})" "$(ratio "${rps[$s my]}" "${rps[nginx my]}")"
  printf '%-20s %-22s %-28s %-28s %s\n' "$s" g_topleaderboard "${rps[$s top]}/s (p99 ${p99[$s top]})" \
    "nginx ${rps[nginx top]}/s (p99 ${p99[nginx top]})" "$(ratio "${rps[$s top]}" "${rps[nginx top]}")"
  printf '%-20s %-22s %-28s %-28s %s\n' "$s" u_tickets "${rps[$s tickets]}/s (p99 ${p99[$s tickets]})" \
    "plain writer ${rps[writer]}/s" "$(ratio "${rps[$s tickets]}" "${rps[writer]}")"
  printf '%-20s %-22s %-28s %-28s %s\n' "$s" start-up "${startup[$s]} s" "goal 2 s" "-"
  printf '%-20s %-22s %-28s %-28s %s\n' "$s" memory "${memory[$s]} MB" "file $db_mb MB" \
    "$(ratio "${memory[$s]}" "$db_mb")"
done
