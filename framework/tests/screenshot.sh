#!/usr/bin/env bash
# Shows a test program's window (the framework's test MDI frame and others)
# under Xvfb with Wine's normal display driver and saves a screenshot:
#   screenshot.sh TEST_EXE OUT_PNG
# Exits 77 (skipped) when Xvfb or ImageMagick is missing or the display
# cannot be used.
set -u
exe=${1:?test program}
out=${2:?output PNG}
exe="$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")"
mkdir -p "$(dirname "$out")"
out="$(cd "$(dirname "$out")" && pwd)/$(basename "$out")"
. "$(cd "$(dirname "$0")/../.." && pwd)/tools/wine/screenshot.sh"

td_shot_xvfb 800x600 "$0" "$exe" "$out" ${3:+"$3"}
td_shot_prefix "$(dirname "$exe")/../wineprefix-display"
td_shot_take "$exe" "$out" "the test window"
