# Sourced by the Wine scripts: the project's own prefix and quiet defaults.
# TD_WINEPREFIX names the prefix; without it, the Win32 build tree's.
td_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export WINEPREFIX="${TD_WINEPREFIX:-$td_root/build/win32/wineprefix}"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Headless unless a caller asks for the display (screenshots under Xvfb).
if [ -z "${TD_WINE_DISPLAY:-}" ]; then
  unset DISPLAY
fi

# Makes the prefix on first use: booted, with the null graphics driver for
# headless runs. A finished prefix carries a marker and is left alone.
td_wine_ensure_prefix() {
  local marker="$WINEPREFIX/.taxdesk-ready"
  [ -f "$marker" ] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  local lock="$WINEPREFIX.lock"
  (
    flock 9
    [ -f "$marker" ] && exit 0
    rm -rf "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || { echo "wineboot failed for $WINEPREFIX" >&2; exit 1; }
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 \
      || { echo "cannot set the null graphics driver" >&2; exit 1; }
    wineserver -w </dev/null >/dev/null 2>&1
    touch "$marker"
  ) 9>"$lock"
}
