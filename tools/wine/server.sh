#!/usr/bin/env bash
# start: makes the prefix if needed and starts its persistent wineserver.
# stop: ends only this prefix's wineserver and the programs it serves.
set -u
. "$(dirname "$0")/env.sh"
case "${1:-}" in
  start)
    td_wine_ensure_prefix || exit 1
    wineserver -k </dev/null >/dev/null 2>&1
    wineserver -p </dev/null >/dev/null 2>&1 || exit 1
    # Start the prefix's services now, detached from any test's output pipes:
    # a test that started them would keep its pipes open after it ended.
    wineboot </dev/null >/dev/null 2>&1
    exit 0 ;;
  stop)
    wineserver -k </dev/null >/dev/null 2>&1
    exit 0 ;;
  *)
    echo "usage: server.sh start|stop" >&2; exit 2 ;;
esac
