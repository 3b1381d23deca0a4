#!/usr/bin/env bash
# Builds a native benchmark (optimised, without sanitizers) and runs it.
# Usage: bench/run.sh [name]   (name: a folder of bench/, default codec)
# The output ends with benchmark,metric,value lines.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
name="${1:-codec}"
cd "$root"
# Win32 benchmarks (the page engine, the start-up, typing into a form) build in the Win32 tree and run under Wine.
if [ "$name" = page ] || [ "$name" = startup ] || [ "$name" = field_typing ]; then
  cmake --preset native >/dev/null
  # The form libraries read the collections' field maps.
  cmake --build --preset native --target formlib fontcodes reference_collections reference_collection_1065 \
    reference_collection_1040 reference_collections_exempt -j6
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 --target "${name}_bench" -j6
  . "$root/tools/wine/env.sh"
  td_wine_ensure_prefix
  if [ "$name" = startup ]; then
    # The program starts only with its INI file, as an installer leaves it;
    # one made here goes again afterwards.
    ini="$WINEPREFIX/drive_c/windows/TAXDESK.INI"
    made=0
    [ -f "$ini" ] || { : >"$ini"; made=1; }
    status=0
    wine "build/win32/bench/${name}/${name}_bench.exe" || status=$?
    [ "$made" = 0 ] || rm -f "$ini"
    exit "$status"
  fi
  exec wine "build/win32/bench/${name}/${name}_bench.exe"
fi
# The program's search path under Wine, after the native engine core and
# FTS5 on the same synthetic texts.
if [ "$name" = retrieval_session ]; then
  cmake --preset native >/dev/null
  cmake --build --preset native --target retrieval_bench -j6
  build/native/bench/retrieval/retrieval_bench
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 --target retrieval_session_bench -j6
  . "$root/tools/wine/env.sh"
  td_wine_ensure_prefix
  exec wine build/win32/bench/retrieval_session/retrieval_session_bench.exe
fi
cmake --preset native >/dev/null
cmake --build --preset native --target "${name}_bench" -j6
exec "build/native/bench/${name}/${name}_bench"
