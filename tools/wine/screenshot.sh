# Shared steps of the screenshot scripts, sourced: a Wine prefix with the
# display driver inside Xvfb, and one screenshot of a test program's
# Screenshot.* test, which signals TD_SCREENSHOT_READY when its window is up
# and waits for TD_SCREENSHOT_DONE. The pictures are artefacts, not compared.
td_shot_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

td_shot_skip() { echo "SKIPPED: $*" >&2; exit 77; }

# td_shot_xvfb SCREEN SCRIPT ARG...: unless the last argument is --inside,
# runs SCRIPT ARG... --inside under Xvfb with a SCREEN (WxH) screen.
td_shot_xvfb() {
  local screen=$1
  shift
  [ "${!#}" = "--inside" ] && return 0
  command -v xvfb-run >/dev/null || td_shot_skip "xvfb-run is missing (Debian package xvfb)"
  command -v import >/dev/null || td_shot_skip "import is missing (Debian package imagemagick)"
  exec xvfb-run -a -s "-screen 0 ${screen}x24" "$@" --inside
}

# td_shot_prefix PREFIX: the prefix (TD_SCREENSHOT_PREFIX overrides it) with
# the display driver instead of null, in a fresh session, and a work folder
# removed on exit.
td_shot_prefix() {
  export TD_WINEPREFIX="${TD_SCREENSHOT_PREFIX:-$1}"
  export TD_WINE_DISPLAY=1
  . "$td_shot_root/tools/wine/env.sh"
  td_wine_ensure_prefix || td_shot_skip "cannot make the Wine prefix $WINEPREFIX"
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null 2>&1 \
    || td_shot_skip "cannot select the display driver"
  # No process of the prefix may keep the null driver.
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  td_shot_work=$(mktemp -d)
  trap 'rm -rf "$td_shot_work"; wineserver -k >/dev/null 2>&1' EXIT
}

td_shot_winpath() { local p=${1//\//\\}; echo "Z:$p"; }

# td_shot_take EXE OUT WHAT [NAME=VALUE...]: runs EXE's Screenshot.* test
# with the settings, saves the screen to OUT once the window is up. 0 when
# the picture was taken and the test passed; exits 1 when WHAT never came up.
td_shot_take() {
  local exe=$1 out=$2 what=$3 pid rc=0
  shift 3
  rm -f "$td_shot_work/ready" "$td_shot_work/done"
  env "$@" TD_SCREENSHOT_READY="$(td_shot_winpath "$td_shot_work/ready")" \
    TD_SCREENSHOT_DONE="$(td_shot_winpath "$td_shot_work/done")" \
    wine "$exe" --gtest_filter='Screenshot.*' --gtest_brief=1 &
  pid=$!
  for _ in $(seq 1 600); do
    [ -f "$td_shot_work/ready" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  if [ ! -f "$td_shot_work/ready" ]; then
    kill "$pid" 2>/dev/null
    wait "$pid"
    echo "$what did not come up" >&2
    exit 1
  fi
  sleep 1  # let the X server finish drawing
  import -window root "$out" || { echo "import failed" >&2; rc=1; }
  touch "$td_shot_work/done"
  wait "$pid" || { echo "the test of $what failed" >&2; rc=1; }
  [ "$rc" -eq 0 ] && echo "screenshot: $out"
  return $rc
}
