#!/usr/bin/env bash
# Builds a native benchmark (optimised, without sanitizers) and runs it.
# Usage: bench/run.sh [name]   (name: a folder of bench/, default codec)
# The output ends with benchmark,metric,value lines.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
name="${1:-codec}"
cd "$root"
cmake --preset native >/dev/null
cmake --build --preset native --target "${name}_bench" -j6
exec "build/native/bench/${name}/${name}_bench"
