#!/usr/bin/env bash
# Plays the level headless again and again under AddressSanitizer and
# UndefinedBehaviorSanitizer until MINUTES are up, like a phone starting the game all
# day: one data folder for every run, so what a run saves the next one loads.
#
#   scripts/soak.sh MINUTES
#
# Prints a table of the runs (exit status, level outcome, peak memory, seconds) and
# fails on any sanitizer report, any run that fails, or memory growth over 5 %: the
# median peak of the last three runs against the median of the first three (six runs at
# least, so the two sets never share a run). SOAK_FRAMES sets each run's length (default
# 1800 frames, 30 s of play); logs stay in build/asan/soak/.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -ne 1 || ! "$1" =~ ^[0-9]+$ || "$1" -lt 1 ]]; then
  echo "usage: scripts/soak.sh MINUTES" >&2
  exit 2
fi
minutes="$1"
frames="${SOAK_FRAMES:-1800}"
out=build/asan/soak
data="$out/data"

cmake --preset asan >/dev/null
cmake --build --preset asan -j "${SOAK_BUILD_JOBS:-4}" --target outpost >/dev/null
rm -rf "$out"
mkdir -p "$out" "$data"

export ASAN_OPTIONS="${ASAN_OPTIONS:-alloc_dealloc_mismatch=0:detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy OUTPOST_AUDIO=null ALSOFT_DRIVERS=null

# Peak resident memory of one run in kB: GNU time when there is one, else the
# kernel's count for waited-for children.
peak_of() {
  local log="$1"; shift
  if [[ -x /usr/bin/time ]]; then
    /usr/bin/time -v -o "$log.time" "$@" >"$log" 2>&1 || return $?
  else
    python3 -c 'import resource, subprocess, sys
rc = subprocess.call(sys.argv[2:], stdout=open(sys.argv[1], "w"), stderr=subprocess.STDOUT)
open(sys.argv[1] + ".time", "w").write("Maximum resident set size (kbytes): %d\n"
    % resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
sys.exit(rc)' "$log" "$@" || return $?
  fi
}

end=$(( $(date +%s) + minutes * 60 ))
peaks=()
failed=0
printf '%4s %6s %-28s %10s %8s\n' run status level peak_kB seconds
run=0
while [[ $(date +%s) -lt $end || $run -lt 6 ]]; do
  run=$((run + 1))
  log="$out/run$run.log"
  start=$(date +%s)
  status=0
  peak_of "$log" build/asan/app/outpost --headless --scene Compound --autoplay --frames "$frames" \
      --data-dir "$data" || status=$?
  secs=$(( $(date +%s) - start ))
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): *//p' "$log.time" | tail -1)
  level=$(sed -n 's/^level: //p' "$log" | tail -1)
  note=""
  if grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: UndefinedBehaviorSanitizer" "$log"; then
    note="  sanitizer report in $log"
    failed=1
  elif [[ $status -ne 0 ]]; then
    note="  failed, see $log"
    failed=1
  fi
  peaks+=("${peak:-0}")
  printf '%4d %6d %-28s %10s %8d%s\n' "$run" "$status" "${level:-?}" "${peak:-?}" "$secs" "$note"
  # The sanitizers stop a run at the first report: one is enough to fail the soak.
  [[ $failed -eq 0 ]] || break
done

median3() { printf '%s\n' "$@" | sort -n | sed -n 2p; }
if [[ $failed -eq 0 ]]; then
  n=${#peaks[@]}
  first=$(median3 "${peaks[@]:0:3}")
  last=$(median3 "${peaks[@]:n-3:3}")
  growth=$(awk -v a="$first" -v b="$last" 'BEGIN { printf "%+.1f", (a > 0 ? (b - a) * 100 / a : 0) }')
  echo "peak memory: median of the first three runs $first kB, of the last three $last kB: $growth %"
  if awk -v g="$growth" 'BEGIN { exit !(g > 5) }'; then
    echo "soak: memory grew more than 5 % over $n runs"
    failed=1
  fi
fi
if [[ $failed -eq 0 ]]; then echo "soak: $run runs in $minutes min, no sanitizer report, memory steady"
else echo "soak: FAILED"; fi
exit "$failed"
