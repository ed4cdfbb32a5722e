#!/bin/sh
# Starts or stops the throw-away PostgreSQL cluster of the backend tests.
#   pg_cluster.sh start DIR   initdb in DIR, start on a free loopback port,
#                             write the connection address to DIR/url
#   pg_cluster.sh stop DIR    stop it and remove DIR
# Installs nothing: without the PostgreSQL server binaries it fails loudly.
# PG_CLUSTER_OPTIONS adds server settings (default "-c fsync=off", which
# suits throw-away test data).
set -eu
action=${1:?start or stop}
dir=${2:?cluster directory}

find_bindir() {
  for candidate in "$(pg_config --bindir 2>/dev/null || true)" $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [ -n "$candidate" ] && [ -x "$candidate/initdb" ] && [ -x "$candidate/pg_ctl" ]; then
      echo "$candidate"
      return 0
    fi
  done
  return 1
}

# As root the cluster belongs to the postgres user, as initdb refuses root.
as_owner() {
  if [ "$(id -u)" = 0 ]; then
    su postgres -s /bin/sh -c "$*"
  else
    sh -c "$*"
  fi
}

case "$action" in
  start)
    bindir=$(find_bindir) || {
      echo "pg_cluster.sh: PostgreSQL server binaries (initdb, pg_ctl) not found; install the postgresql package (scripts/bootstrap does)" >&2
      exit 1
    }
    if [ -f "$dir/data/postmaster.pid" ]; then
      as_owner "'$bindir/pg_ctl' -D '$dir/data' stop -m immediate" >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    mkdir -p "$dir"
    if [ "$(id -u)" = 0 ]; then chown postgres "$dir"; fi
    as_owner "'$bindir/initdb' -D '$dir/data' -A trust -U postgres" >"$dir/initdb.log" 2>&1 || {
      cat "$dir/initdb.log" >&2
      exit 1
    }
    for attempt in 1 2 3 4 5 6 7 8; do
      port=$(( 20000 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 30000 ))
      if as_owner "'$bindir/pg_ctl' -D '$dir/data' -l '$dir/server.log' -w -t 30 -o \"-p $port -k '$dir' -c listen_addresses=127.0.0.1 -c max_connections=300 ${PG_CLUSTER_OPTIONS:--c fsync=off}\" start" >/dev/null 2>&1; then
        echo "postgresql://postgres@127.0.0.1:$port/postgres" >"$dir/url"
        chmod a+r "$dir/url"
        echo "PostgreSQL test cluster on 127.0.0.1:$port"
        exit 0
      fi
    done
    echo "pg_cluster.sh: the cluster did not start:" >&2
    cat "$dir/server.log" >&2 || true
    exit 1
    ;;
  stop)
    bindir=$(find_bindir) || exit 0
    if [ -f "$dir/data/postmaster.pid" ]; then
      as_owner "'$bindir/pg_ctl' -D '$dir/data' stop -m fast -w" >/dev/null
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: pg_cluster.sh start|stop DIR" >&2
    exit 2
    ;;
esac
