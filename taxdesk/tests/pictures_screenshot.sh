#!/usr/bin/env bash
# Screenshots of the sample 1120's screen 10105 with its picture and of the
# seventh family's start screen, of 10109's tour panel and of the Workspace
# menu under Xvfb:
#   pictures_screenshot.sh TEST_EXE OUT_DIR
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
td_shot_take "$exe" "$outdir/welcome-back.png" "screen 10105 with its picture" || exit 1
td_shot_take "$exe" "$outdir/start-screen.png" "the seventh family's start screen" TD_SCREENSHOT_SCREEN=10703 || exit 1
td_shot_take "$exe" "$outdir/tour.png" "the tour panel" TD_SCREENSHOT_SCREEN=10109 || exit 1
td_shot_take "$exe" "$outdir/workspace-menu.png" "the Workspace menu" TD_SCREENSHOT_SCREEN=menu
