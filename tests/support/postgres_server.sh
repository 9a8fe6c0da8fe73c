#!/usr/bin/env bash
# A PostgreSQL server of the tests' own, in a folder of theirs: initdb there, a Unix socket
# there and no TCP port, trust for the one user "kelvatrix", stopped by the tests at their
# end. Run as root (a CI machine), the server runs as the postgres user, which the
# package makes: PostgreSQL refuses to run as root.
#   postgres_server.sh start DIR [--durable] [--watch PID]   prints the ODBC connection string
#   postgres_server.sh stop DIR
# Without --durable the server does not wait for the disk (fsync off): tests, not figures.
# With --watch, the server is stopped and DIR removed once process PID has ended, however
# it ended (a test that crashed, a timeout's kill). DIR should be short: the server's
# socket path in it may not pass 107 bytes.
set -euo pipefail
command=$1 dir=$2
shift 2
durable=no watch=
while [ $# -gt 0 ]; do
  case $1 in
    --durable) durable=yes ;;
    --watch) watch=$2; shift ;;
    *) echo "postgres_server.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
# From the root folder: PostgreSQL's programs fail in a working folder their user may not
# enter, as a checkout in a home folder is to the postgres user.
case $dir in /*) ;; *) dir=$PWD/$dir ;; esac
cd /
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "PostgreSQL is not installed (scripts/install-deps.sh installs postgresql)" >&2; exit 1; }
owner=()
[ "$(id -u)" != 0 ] || owner=(setpriv --reuid=postgres --regid=postgres --init-groups)
case $command in
  start)
    driver=$(ls /usr/lib/*/odbc/psqlodbcw.so 2>/dev/null | head -n 1)
    [ -n "$driver" ] || { echo "the PostgreSQL ODBC driver is not installed (odbc-postgresql)" >&2; exit 1; }
    mkdir -p "$dir"
    if [ "$(id -u)" = 0 ]; then
      chown postgres:postgres "$dir"
      # The server's user passes through the folder the tests made for themselves (0700).
      "${owner[@]}" test -x "$dir" 2>/dev/null || chmod o+x "$(dirname "$dir")"
      "${owner[@]}" test -x "$dir" || { echo "the postgres user cannot reach $dir" >&2; exit 1; }
    fi
    sync=(-c fsync=off -c synchronous_commit=off -c full_page_writes=off)
    [ $durable = no ] || sync=()
    "${owner[@]}" "$bin/initdb" -D "$dir/data" -A trust -U kelvatrix -E UTF8 --locale=C.UTF-8 --no-sync \
      > "$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    "${owner[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses= -k $dir -p 5432 ${sync[*]}" start > /dev/null ||
      { cat "$dir/server.log" >&2; exit 1; }
    if [ -n "$watch" ]; then
      # Detached, and holding none of the caller's files: whoever reads this script's
      # output sees its end now.
      setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done; "$2" stop "$3"; rm -rf "$3"' \
        watcher "$watch" "$0" "$dir" < /dev/null > /dev/null 2>&1 &
    fi
    echo "Driver=$driver;Servername=$dir;Port=5432;Database=postgres;Username=kelvatrix"
    ;;
  stop)
    [ ! -d "$dir/data" ] || "${owner[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop > /dev/null 2>&1 || true
    ;;
  *) echo "usage: postgres_server.sh start|stop DIR" >&2; exit 2 ;;
esac
