#!/usr/bin/env bash
# Shows the framework's test MDI frame (toolbar, status bar, two children)
# under Xvfb with Wine's normal display driver and saves a screenshot:
#   screenshot.sh FRAME_TEST_EXE OUT_PNG
# The picture is kept as an artefact, not compared. Exits 77 (skipped) when
# Xvfb or ImageMagick is missing or the display cannot be used.
set -u
exe=${1:?frame test program}
out=${2:?output PNG}
exe="$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")"
mkdir -p "$(dirname "$out")"
out="$(cd "$(dirname "$out")" && pwd)/$(basename "$out")"
root=$(cd "$(dirname "$0")/../.." && pwd)
skip() { echo "SKIPPED: $*" >&2; exit 77; }

if [ "${3:-}" != "--inside" ]; then
  command -v xvfb-run >/dev/null || skip "xvfb-run is missing (Debian package xvfb)"
  command -v import >/dev/null || skip "import is missing (Debian package imagemagick)"
  exec xvfb-run -a -s "-screen 0 800x600x24" "$0" "$exe" "$out" --inside
fi

# Inside Xvfb: a prefix of its own, with the display driver instead of null.
export TD_WINEPREFIX="${TD_SCREENSHOT_PREFIX:-$(dirname "$exe")/../wineprefix-display}"
export TD_WINE_DISPLAY=1
. "$root/tools/wine/env.sh"
td_wine_ensure_prefix || skip "cannot make the Wine prefix $WINEPREFIX"
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null 2>&1 \
  || skip "cannot select the display driver"
# Start a fresh session so that no process of the prefix keeps the null driver.
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1

work=$(mktemp -d)
trap 'rm -rf "$work"; wineserver -k >/dev/null 2>&1' EXIT
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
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
  echo "the test frame did not come up" >&2
  exit 1
fi
sleep 1  # let the X server finish drawing
import -window root "$out"
shot=$?
touch "$work/done"
wait "$pid"
rc=$?
[ "$shot" -eq 0 ] || { echo "import failed" >&2; exit 1; }
[ "$rc" -eq 0 ] || { echo "the frame test failed ($rc)" >&2; exit "$rc"; }
echo "screenshot: $out"
