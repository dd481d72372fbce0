#!/usr/bin/env bash
# Installs what is missing, builds everything with the tests and runs the whole suite,
# then the fuzz smoke run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs="$(nproc)"
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
# Everything runs headless: no window, no sound card.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export OUTPOST_AUDIO=null ALSOFT_DRIVERS=null
ctest --preset dev -j "$jobs" "$@"
# The console's log queue is written from other threads: its tests run once more under
# ThreadSanitizer. Only that test program is built there, to keep this short.
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target console_tests
ctest --preset tsan -j "$jobs" -L console

# Then a short run of every fuzz program over its seed corpus: the readers of outside
# data meet a few thousand damaged inputs each (scripts/fuzz.sh runs them longer).
rm -rf build/fuzz/smoke
FUZZ_WORK=build/fuzz/smoke FUZZ_PARALLEL="${FUZZ_PARALLEL:-2}" ./scripts/fuzz.sh -runs="${FUZZ_SMOKE_RUNS:-5000}"
