#!/usr/bin/env bash
# The tests' own PostgreSQL server starts and stops from any working folder: a checkout in
# a home folder (0700 on Debian) is one the postgres user, who runs the server when the
# tests run as root, may not enter.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/kx-pgtest-XXXXXX)
trap 'cd /; "$root/tests/support/postgres_server.sh" stop "$work/server" > /dev/null 2>&1 || true; rm -rf "$work"' EXIT
mkdir -m 700 "$work/home"
cd "$work/home"
said=$("$root/tests/support/postgres_server.sh" start "$work/server" 2>&1)
case $said in
  Driver=*) echo "ok: started from a folder only its owner may enter" ;;
  *) echo "FAILED: the server did not start: $said"; exit 1 ;;
esac
said=$("$root/tests/support/postgres_server.sh" stop "$work/server" 2>&1)
[ -z "$said" ] || { echo "FAILED: stopping said: $said"; exit 1; }
echo "ok: stopped quietly"
