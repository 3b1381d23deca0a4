#!/usr/bin/env bash
# Builds taxdesk and starts it on the sample 1120 return:
#   bash tools/run.sh [--no-build]
# Sets the machine up as the test command does, builds the native host tools
# (the libraries and the sample return) and the Win32 program, fills the
# program folder build/win32/taxdesk/program, and writes an empty program
# INI file into the Wine prefix's Windows folder when there is none (as an
# installer would). With a display the program runs there until closed;
# without one it runs under Xvfb and a screenshot of its window is
# saved to build/win32/taxdesk/screenshots/taxdesk.png.
set -u
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${TD_JOBS:-6}

if [ "${1:-}" != "--no-build" ]; then
  bash tools/setup.sh || { echo "set-up failed" >&2; exit 1; }
  cmake --preset native >/dev/null && cmake --build --preset native -j "$jobs" || exit 1
  cmake --preset win32 >/dev/null && cmake --build --preset win32 -j "$jobs" --target taxdesk_program || exit 1
fi
program="$root/build/win32/taxdesk/program"
sample="$root/build/native/tools/samples/out/F1120.DAT"
[ -f "$program/taxdesk.exe" ] || { echo "no $program/taxdesk.exe" >&2; exit 1; }
[ -f "$sample" ] && cp "$sample" "$program/F1120.DAT"
winpath() { local p=${1//\//\\}; echo "Z:$p"; }

if [ -n "${DISPLAY:-}" ] && [ "${2:-}" != "--inside" ]; then
  export TD_WINE_DISPLAY=1
  export TD_WINEPREFIX="${TD_WINEPREFIX:-$root/build/win32/wineprefix-display}"
  . "$root/tools/wine/env.sh"
  td_wine_ensure_prefix || exit 1
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null 2>&1
  ini="$WINEPREFIX/drive_c/windows/TAXDESK.INI"
  [ -f "$ini" ] || : >"$ini"
  cd "$program"
  exec wine "$program/taxdesk.exe" "$(winpath "$program/F1120.DAT")"
fi

if [ "${2:-}" != "--inside" ]; then
  command -v xvfb-run >/dev/null || { echo "no display and no xvfb-run" >&2; exit 1; }
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --no-build --inside
fi

# Inside Xvfb: the display prefix with the X11 driver, a screenshot once
# the main window is up, then the session ends.
export TD_WINE_DISPLAY=1
export TD_WINEPREFIX="${TD_WINEPREFIX:-$root/build/win32/wineprefix-display}"
. "$root/tools/wine/env.sh"
td_wine_ensure_prefix || exit 1
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null 2>&1
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
out="$root/build/win32/taxdesk/screenshots/taxdesk.png"
mkdir -p "$(dirname "$out")"
ini="$WINEPREFIX/drive_c/windows/TAXDESK.INI"
[ -f "$ini" ] || : >"$ini"
cd "$program"
wine "$program/taxdesk.exe" "$(winpath "$program/F1120.DAT")" &
pid=$!
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || { echo "taxdesk ended before its window came up" >&2; exit 1; }
  if xwininfo -root -tree 2>/dev/null | grep -q '"taxdesk"'; then break; fi
  sleep 0.2
done
sleep 3
import -window root "$out"
shot=$?
wineserver -k >/dev/null 2>&1
wait "$pid" 2>/dev/null
[ "$shot" -eq 0 ] || { echo "import failed" >&2; exit 1; }
echo "screenshot: $out"
