#!/usr/bin/env bash
# Shows the update dialog after its check (an update offered by the
# stand-ins) under Xvfb and saves a screenshot:
#   update_dialog_screenshot.sh TEST_EXE OUT.png
# Exits 77 (skipped) when Xvfb or ImageMagick is missing or the display
# cannot be used.
set -u
exe=${1:?service module test program}
out=${2:?picture}
exe="$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")"
mkdir -p "$(dirname "$out")"
out="$(cd "$(dirname "$out")" && pwd)/$(basename "$out")"
. "$(cd "$(dirname "$0")/../.." && pwd)/tools/wine/screenshot.sh"

td_shot_xvfb 640x480 "$0" "$exe" "$out" ${3:+"$3"}
td_shot_prefix "$(dirname "$exe")/wineprefix-update"
td_shot_take "$exe" "$out" "the update dialog"
