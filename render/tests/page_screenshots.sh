#!/usr/bin/env bash
# Draws each page layout of the 1120 and 1120-S libraries into a plain test
# window under Xvfb, at fit width and at 200 %, and saves one screenshot of each:
#   page_screenshots.sh PAGE_TEST_EXE OUT_DIR
# TD_PAGE_FORMS, when set, lists the pages instead, each LIBRARY/FORM (the
# test program then shows the library's sample values) or, for the page
# engine's test, FORM or LIBRARY:FORM. TD_PAGE_ZOOMS replaces "fit 200",
# TD_PAGE_SCREEN the screen size (900x700), and TD_PAGE_VALUES_DIR names a
# folder of LIBRARY/FORM.txt values for the page engine's test.
# Exits 77 (skipped) when Xvfb or ImageMagick is missing or the display
# cannot be used.
set -u
exe=${1:?page test program}
outdir=${2:?output folder}
exe="$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")"
mkdir -p "$outdir"
outdir="$(cd "$outdir" && pwd)"
. "$(cd "$(dirname "$0")/../.." && pwd)/tools/wine/screenshot.sh"

td_shot_xvfb "${TD_PAGE_SCREEN:-900x700}" "$0" "$exe" "$outdir" ${3:+"$3"}
td_shot_prefix "$(dirname "$exe")/../wineprefix-display"
status=0
pages=${TD_PAGE_FORMS:-F1120 SCHC SCHJ SCHK SCHL SCHM1 SCHM2 SCHG F1125A F1125E F4562 OTHDED
  F1120S:F1120S F1120S:SCHB F1120S:SCHK F1120S:SCHL F1120S:SCHM1 F1120S:SCHM2 F1120S:SCHK1 F1120S:SCHB1
  F1120S:OTHDED F990:SCHB}
for page in $pages; do
  form=${page#*/}
  library=
  [ "$page" != "$form" ] && library=${page%%/*}
  # LIBRARY:FORM goes to the page engine's test whole; its values, when given,
  # are TD_PAGE_VALUES_DIR/LIBRARY/FORM.txt.
  lib=F1120 name=$form
  case $form in *:*) lib=${form%%:*} name=${form#*:} ;; esac
  values=""
  if [ -n "${TD_PAGE_VALUES_DIR:-}" ] && [ -f "$TD_PAGE_VALUES_DIR/$lib/$name.txt" ]; then
    values=$(td_shot_winpath "$(cd "$TD_PAGE_VALUES_DIR/$lib" && pwd)/$name.txt")
  fi
  for zoom in ${TD_PAGE_ZOOMS:-fit 200}; do
    td_shot_take "$exe" "$outdir/${library:+${library}_}${form/:/_}_${zoom}.png" "the page window of $form" \
      TD_PAGE_VALUES="$values" TD_PAGE_FORM="$form" TD_PAGE_ZOOM="$zoom" TD_PAGE_LIBRARY="$library" || status=1
  done
done
exit $status
