#!/usr/bin/env bash
# Shows the sample 1120's form view in an MDI frame under Xvfb, once with
# an amount being typed on line 1a, once with the state list dropped, once
# on the statement of line 26 with its table scrolled, and once with that
# statement in its dialog, once on line 26's Statement button and once on
# Schedule J with the corporation's name and EIN, and saves a screenshot of
# each:
#   form_view_screenshots.sh TEST_EXE OUT_DIR
# Exits 77 (skipped) when Xvfb or ImageMagick is missing or the display
# cannot be used.
set -u
exe=${1:?form view test program}
outdir=${2:?output folder}
exe="$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")"
mkdir -p "$outdir"
outdir="$(cd "$outdir" && pwd)"
. "$(cd "$(dirname "$0")/../.." && pwd)/tools/wine/screenshot.sh"

td_shot_xvfb 900x700 "$0" "$exe" "$outdir" ${3:+"$3"}
td_shot_prefix "$(dirname "$exe")/wineprefix-fields"
status=0
for shot in edit list table dialog button schedule; do
  td_shot_take "$exe" "$outdir/F1120_view_${shot}.png" "the form view" TD_VIEW_SHOT=$shot || status=1
done
exit $status
