#!/usr/bin/env bash
# Runs a Win32 program under the project's Wine prefix and returns its exit code.
set -u
. "$(dirname "$0")/env.sh"
td_wine_ensure_prefix || exit 1
exec wine "$@"
