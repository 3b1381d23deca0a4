#!/usr/bin/env bash
# printer.sh TOOL PPD OUTDIR: installs the test printer "taxdesk Test PS" into
# the prefix (TOOL is test_printer.exe), printing into OUTDIR/out.ps. The
# prefix's own marker names the port it was installed for; a prefix without
# the marker, or with another port, gets the printer (again).
set -u
. "$(dirname "$0")/env.sh"
td_wine_ensure_prefix || exit 1
tool=$1 ppd=$2 outdir=$3
mkdir -p "$outdir" || exit 1
port=$(winepath -w "$outdir/out.ps" 2>/dev/null) || { echo "winepath failed" >&2; exit 1; }
ppd_win=$(winepath -w "$ppd" 2>/dev/null) || { echo "winepath failed" >&2; exit 1; }
marker="$WINEPREFIX/.taxdesk-printer"
if [ -f "$marker" ] && [ "$(cat "$marker")" = "$port" ]; then
  exit 0
fi
wine "$tool" "$ppd_win" "$port" || exit 1
printf '%s\n' "$port" >"$marker"
