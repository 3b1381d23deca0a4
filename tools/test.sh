#!/usr/bin/env bash
# Sets up a fresh machine when needed, builds every configuration and runs
# every test: the native build (32-bit, sanitizers), the Win32 build under
# Wine, and the fuzz build (its corpora replay in the other two).
set -uo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
failed=()

bash tools/setup.sh || { echo "set-up failed" >&2; exit 1; }

step() {
  local name=$1; shift
  echo "== $name"
  if ! "$@"; then failed+=("$name"); return 1; fi
}

for preset in native win32 fuzz; do
  step "configure $preset" cmake --preset "$preset" >/dev/null || continue
  step "build $preset" cmake --build --preset "$preset" -j "$jobs" || continue
  if [ "$preset" = native ]; then
    step "test $preset" ctest --test-dir "build/$preset" -j "$jobs" --output-on-failure --timeout 600
  elif [ "$preset" = win32 ]; then
    # Under Wine a window test's timing depends on the load of the whole
    # machine; a test that fails is run once more (both runs are in the log).
    step "test $preset" ctest --test-dir "build/$preset" -j "$jobs" --output-on-failure --timeout 600 \
      --repeat until-pass:2
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all builds and tests passed"
