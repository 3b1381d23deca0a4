#!/usr/bin/env bash
# Runs a Win32 program under the project's Wine prefix and returns its exit code.
# A crash of Wine's own loader (the host process killed by SIGSEGV, not an
# exception inside the program, which Wine reports as an exit code) happens
# rarely under heavy load; such a run is started once more.
set -u
. "$(dirname "$0")/env.sh"
td_wine_ensure_prefix || exit 1
wine "$@"
status=$?
if [ "$status" -eq 139 ]; then
  echo "run.sh: the Wine loader crashed (SIGSEGV); running $1 once more" >&2
  wine "$@"
  status=$?
fi
exit "$status"
