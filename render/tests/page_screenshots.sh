#!/usr/bin/env bash
# Draws each page layout of the 1120 library into a plain test window under
# Xvfb, at fit width and at 200 %, and saves one screenshot of each:
#   page_screenshots.sh PAGE_TEST_EXE OUT_DIR
# TD_PAGE_FORMS, when set, lists the pages instead, each LIBRARY/FORM (the
# test program then shows the library's sample values).
# The pictures are kept as artefacts, not compared. Exits 77 (skipped) when
# Xvfb or ImageMagick is missing or the display cannot be used.
set -u
exe=${1:?page test program}
outdir=${2:?output folder}
exe="$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")"
mkdir -p "$outdir"
outdir="$(cd "$outdir" && pwd)"
root=$(cd "$(dirname "$0")/../.." && pwd)
skip() { echo "SKIPPED: $*" >&2; exit 77; }

if [ "${3:-}" != "--inside" ]; then
  command -v xvfb-run >/dev/null || skip "xvfb-run is missing (Debian package xvfb)"
  command -v import >/dev/null || skip "import is missing (Debian package imagemagick)"
  exec xvfb-run -a -s "-screen 0 900x700x24" "$0" "$exe" "$outdir" --inside
fi

export TD_WINEPREFIX="${TD_SCREENSHOT_PREFIX:-$(dirname "$exe")/../wineprefix-display}"
export TD_WINE_DISPLAY=1
. "$root/tools/wine/env.sh"
td_wine_ensure_prefix || skip "cannot make the Wine prefix $WINEPREFIX"
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null 2>&1 \
  || skip "cannot select the display driver"
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1

work=$(mktemp -d)
trap 'rm -rf "$work"; wineserver -k >/dev/null 2>&1' EXIT
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
status=0
for page in ${TD_PAGE_FORMS:-F1120 SCHJ F1125A F4562 OTHDED}; do
  form=${page#*/}
  library=
  [ "$page" != "$form" ] && library=${page%%/*}
  for zoom in fit 200; do
    rm -f "$work/ready" "$work/done"
    TD_PAGE_FORM=$form TD_PAGE_ZOOM=$zoom TD_PAGE_LIBRARY=$library \
    TD_SCREENSHOT_READY=$(winpath "$work/ready") TD_SCREENSHOT_DONE=$(winpath "$work/done") \
      wine "$exe" --gtest_filter='Screenshot.*' --gtest_brief=1 &
    pid=$!
    for _ in $(seq 1 600); do
      [ -f "$work/ready" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.2
    done
    if [ ! -f "$work/ready" ]; then
      kill "$pid" 2>/dev/null
      wait "$pid"
      echo "the page window of $form did not come up" >&2
      exit 1
    fi
    sleep 1
    out="$outdir/${library:+${library}_}${form}_${zoom}.png"
    import -window root "$out" || status=1
    touch "$work/done"
    wait "$pid" || status=1
    echo "screenshot: $out"
  done
done
exit $status
