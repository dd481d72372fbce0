#!/usr/bin/env bash
# Installs what is missing, builds everything with the tests and runs the whole suite.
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
