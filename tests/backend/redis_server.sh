#!/bin/sh
# Starts or stops the throw-away Redis of the backend and rooms tests.
#   redis_server.sh start DIR [PRIMARY_URL]
#                               start redis-server on a free loopback port,
#                               without persistence; write its address to DIR/url.
#                               With PRIMARY_URL, as a replica of that server,
#                               once it has copied it.
#   redis_server.sh stop DIR    stop it and remove DIR
# Installs nothing: without redis-server it fails loudly.
set -eu
action=${1:?start or stop}
dir=$(realpath -m "${2:?directory}")
primary=${3:-}
replica_args=""
tries=50
if [ -n "$primary" ]; then
  tries=1200  # a replica first copies the whole primary
  hostport=${primary#redis://}
  replica_args="--replicaof ${hostport%:*} ${hostport##*:}"
fi

case "$action" in
  start)
    command -v redis-server >/dev/null || {
      echo "redis_server.sh: redis-server not found; install the redis-server package (scripts/bootstrap does)" >&2
      exit 1
    }
    if [ -f "$dir/pid" ]; then kill "$(cat "$dir/pid")" 2>/dev/null || true; fi
    rm -rf "$dir"
    mkdir -p "$dir"
    for attempt in 1 2 3 4 5 6 7 8; do
      port=$(( 20000 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 30000 ))
      if redis-server --bind 127.0.0.1 --port "$port" --save '' --appendonly no --daemonize yes \
           --pidfile "$dir/pid" --logfile "$dir/server.log" --dir "$dir" $replica_args >/dev/null 2>&1; then
        for wait in $(seq 1 "$tries"); do
          if redis-cli -h 127.0.0.1 -p "$port" ping 2>/dev/null | grep -q PONG &&
             { [ -z "$primary" ] ||
               redis-cli -h 127.0.0.1 -p "$port" info replication 2>/dev/null | grep -q 'master_link_status:up'; }; then
            echo "redis://127.0.0.1:$port" >"$dir/url"
            echo "Redis test server on 127.0.0.1:$port${primary:+, replica of $primary}"
            exit 0
          fi
          sleep 0.1
        done
        if [ -f "$dir/pid" ]; then kill "$(cat "$dir/pid")" 2>/dev/null || true; fi
      fi
    done
    echo "redis_server.sh: redis-server did not start:" >&2
    cat "$dir/server.log" >&2 || true
    exit 1
    ;;
  stop)
    if [ -f "$dir/pid" ]; then
      pid=$(cat "$dir/pid")
      kill "$pid" 2>/dev/null || true
      # It writes its last log lines on the way out: let it finish first.
      for wait in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: redis_server.sh start|stop DIR" >&2
    exit 2
    ;;
esac
