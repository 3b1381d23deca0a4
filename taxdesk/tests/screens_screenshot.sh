#!/usr/bin/env bash
# Screenshots of the sample 1120's home screen, a visited row, the entry
# choice, item list and reference item types under Xvfb:
#   screens_screenshot.sh TEST_EXE OUT_DIR
# Exits 77 (skipped) when Xvfb or ImageMagick is missing.
set -u
exe=${1:?test program}
outdir=${2:?output folder}
exe="$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")"
mkdir -p "$outdir"
outdir="$(cd "$outdir" && pwd)"
. "$(cd "$(dirname "$0")/../.." && pwd)/tools/wine/screenshot.sh"

td_shot_xvfb 1024x900 "$0" "$exe" "$outdir" ${3:+"$3"}
td_shot_prefix "$(dirname "$exe")/../wineprefix-display"
td_shot_take "$exe" "$outdir/home.png" "the home screen" TD_SCREENSHOT_SCREEN=10104 || exit 1
td_shot_take "$exe" "$outdir/visited.png" "a visited row of the item list" TD_SCREENSHOT_SCREEN=10201
td_shot_take "$exe" "$outdir/entry-choice.png" "the entry choice" TD_SCREENSHOT_SCREEN=10402
td_shot_take "$exe" "$outdir/item-list.png" "the item list" TD_SCREENSHOT_SCREEN=10539
td_shot_take "$exe" "$outdir/item-types.png" "the reference item types" TD_SCREENSHOT_SCREEN=10116
td_shot_take "$exe" "$outdir/type-opened.png" "a reference type opened" TD_SCREENSHOT_SCREEN=25750
td_shot_take "$exe" "$outdir/hand-off-review.png" "the hand-off review" TD_SCREENSHOT_SCREEN=10520
td_shot_take "$exe" "$outdir/summary.png" "the hand-off summary" TD_SCREENSHOT_SCREEN=10531
