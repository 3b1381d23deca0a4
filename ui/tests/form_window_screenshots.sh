#!/usr/bin/env bash
# Shows the sample 1120 in a form window of an MDI frame under Xvfb, at fit
# width and at 200 %, and saves a screenshot of each:
#   form_window_screenshots.sh TEST_EXE OUT_DIR
# Exits 77 (skipped) when Xvfb or ImageMagick is missing or the display
# cannot be used.
set -u
exe=${1:?form window test program}
outdir=${2:?output folder}
exe="$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")"
mkdir -p "$outdir"
outdir="$(cd "$outdir" && pwd)"
. "$(cd "$(dirname "$0")/../.." && pwd)/tools/wine/screenshot.sh"

td_shot_xvfb 900x700 "$0" "$exe" "$outdir" ${3:+"$3"}
td_shot_prefix "$(dirname "$exe")/wineprefix-forms"
status=0
for zoom in fit 200; do
  td_shot_take "$exe" "$outdir/F1120_window_${zoom}.png" "the form window" TD_FORM_ZOOM=$zoom || status=1
done
exit $status
