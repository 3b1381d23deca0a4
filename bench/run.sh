#!/usr/bin/env bash
# Builds the native benchmarks (optimised, without sanitizers) and runs them.
# Usage: bench/run.sh   (from anywhere; output ends with benchmark,metric,value lines)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
cmake --preset native >/dev/null
cmake --build --preset native --target codec_bench -j6
exec build/native/bench/codec_bench
