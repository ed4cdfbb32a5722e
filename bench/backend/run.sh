#!/usr/bin/env bash
# Load test of korvane-server: requests per second and p99 latency of
# g_myleaderboard.php, g_topleaderboard.php and u_tickets.php with a million
# players, on SQLite and on PostgreSQL, beside nginx serving answers of the
# same sizes from its configuration (the ceiling of this machine).
#
#   bench/backend/run.sh [BUILD_DIR]        (default: build/dev)
#   PLAYERS=1000000 DURATION=10s CONNECTIONS=64 THREADS=4 bench/backend/run.sh
#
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
for bin in "$server_bin" "$seed_bin"; do
  [ -x "$bin" ] || { echo "run.sh: $bin missing; build korvane-server and korvane-backend-seed first" >&2; exit 1; }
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

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

cat >"$work/my.lua" <<LUA
local players = $players
request = function()
  local body = "tag=bench" .. math.random(1, players) .. "&tickets=0"
  return wrk.format("POST", "/g_myleaderboard.php", {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end
LUA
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

results=()
# load NAME SCRIPT BASE-URL: one wrk run, one result line.
load() {
  local out rps p99
  out=$(wrk --latency -t"$threads" -c"$connections" -d"$duration" -s "$2" "$3")
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  errors=$(awk '/Non-2xx|Socket errors/ {print}' <<<"$out" | tr '\n' ' ')
  results+=("$(printf '%-12s %-22s %12s req/s   p99 %8s   %s' "$1" "${2##*/}" "$rps" "$p99" "$errors")")
  echo "${results[-1]}"
}

# run_server NAME DB: start korvane-server, load it, stop it.
run_server() {
  local port pid
  port=$(free_port)
  "$server_bin" --listen "127.0.0.1:$port" --db "$2" --rate-limit 0 --max-raise 1000000000000 \
    --raises-per-minute 0 >"$work/$1.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  for _ in $(seq 600); do grep -q "listening on" "$work/$1.log" 2>/dev/null && break; sleep 0.1; done
  grep "listening on" "$work/$1.log"
  sizes=()
  for s in g_myleaderboard.php g_topleaderboard.php u_tickets.php; do
    body="tag=bench1&tickets=0"
    sizes+=("$(curl -s -X POST --data "$body" "http://127.0.0.1:$port/$s" | wc -c)")
  done
  load "$1" "$work/my.lua" "http://127.0.0.1:$port"
  load "$1" "$work/top.lua" "http://127.0.0.1:$port"
  load "$1" "$work/tickets.lua" "http://127.0.0.1:$port"
  kill "$pid"
  wait "$pid" || true
}

echo "seeding $players players in SQLite..."
"$seed_bin" "sqlite:$work/bench.sqlite" "$players"
run_server sqlite "sqlite:$work/bench.sqlite"

echo "starting a PostgreSQL cluster and seeding $players players..."
# Durability like SQLite's WAL with synchronous=NORMAL: every commit is
# written out, the last ones may be lost on power failure, nothing corrupts.
PG_CLUSTER_OPTIONS="-c fsync=on -c synchronous_commit=off" "$root/tests/backend/pg_cluster.sh" start "$work/pg" >/dev/null
pg_url=$(cat "$work/pg/url")
"$seed_bin" "$pg_url" "$players"
run_server postgresql "$pg_url"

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
load nginx "$work/my.lua" "http://127.0.0.1:$nginx_port"
load nginx "$work/top.lua" "http://127.0.0.1:$nginx_port"
load nginx "$work/tickets.lua" "http://127.0.0.1:$nginx_port"

echo
echo "players $players, wrk -t$threads -c$connections -d$duration, answer sizes ${sizes[*]} bytes"
printf '%s\n' "${results[@]}"
