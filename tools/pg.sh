#!/usr/bin/env bash
# Throw-away PostgreSQL cluster for the tests, on a loopback port in a
# temporary folder. "pg.sh start [locale]" prints the folder and the
# VORN_TEST_PG value to use; the cluster's locale is C.UTF-8 unless another
# is given ("pg.sh start C": a server whose own locale folds no Cyrillic).
# "pg.sh restart <folder>" restarts it at once (fast shutdown: the sessions
# are ended), as a server restarted under open workstations.
# "pg.sh stop <folder>" stops the cluster and removes the folder.
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
as_owner() {
    if [[ $(id -u) -eq 0 ]]; then su postgres -s /bin/bash -c "$*"; else bash -c "$*"; fi
}

case "${1:-}" in
start)
    locale=${2:-C.UTF-8}
    dir=$(mktemp -d /tmp/vorn-pg-XXXXXX)
    if [[ $(id -u) -eq 0 ]]; then chown postgres: "$dir"; fi
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null || echo 55432)
    as_owner "'$bindir/initdb' -D '$dir/data' -U postgres -A trust -E UTF8 --locale='$locale' >'$dir/initdb.log' 2>&1"
    as_owner "'$bindir/pg_ctl' -D '$dir/data' -l '$dir/server.log' -w -o \"-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200\" start >/dev/null"
    echo "$dir host=127.0.0.1 port=$port user=postgres"
    ;;
restart)
    dir=$2
    as_owner "'$bindir/pg_ctl' -D '$dir/data' -m fast -w restart >/dev/null"
    ;;
stop)
    dir=$2
    as_owner "'$bindir/pg_ctl' -D '$dir/data' -m fast -w stop >/dev/null" || true
    rm -rf "$dir"
    ;;
*)
    echo "usage: pg.sh start [locale] | restart <folder> | stop <folder>" >&2
    exit 2
    ;;
esac
