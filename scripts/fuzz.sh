#!/usr/bin/env bash
# Runs every fuzz program under fuzz/ and prints, per target, the inputs executed, the
# corpus it ended with and the crashes it found.
#
#   scripts/fuzz.sh [SECONDS | -runs=N] [TARGET...]
#
# SECONDS (default 60) is each target's time; -runs=N a fixed number of executions per
# target instead (the smoke run of scripts/test.sh); both together: whichever comes
# first. FUZZ_KEEP_GOING=1 carries on past crashes (libFuzzer's fork mode) and counts
# them, for long runs of a target that has a known fault. FUZZ_JOBS=N runs N processes
# per target on one corpus, -runs shared out among them. Targets run side by side,
# FUZZ_PARALLEL at a time (default 2). The corpus grows in a scratch folder
# (FUZZ_WORK, default build/fuzz/work/<target>/corpus) seeded from fuzz/corpus/<target>/,
# which is only read; crashing inputs land in build/fuzz/work/<target>/crashes/.
# Exits non-zero when any target crashed.
set -euo pipefail
cd "$(dirname "$0")/.."

budget=()
while [[ $# -gt 0 ]]; do
  if [[ "$1" =~ ^-runs=[0-9]+$ ]]; then budget+=("$1")
  elif [[ "$1" =~ ^[0-9]+$ ]]; then budget+=("-max_total_time=$1")
  else break
  fi
  shift
done
[[ ${#budget[@]} -gt 0 ]] || budget=(-max_total_time=60)
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for d in fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi
parallel="${FUZZ_PARALLEL:-2}"
work="${FUZZ_WORK:-build/fuzz/work}"

# FUZZ_BIN: run programs built earlier (a copy kept apart from rebuilds) instead.
bin="${FUZZ_BIN:-build/fuzz/fuzz}"
if [[ -z "${FUZZ_BIN:-}" ]]; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "${FUZZ_BUILD_JOBS:-4}" >/dev/null
fi

# Leaks would be reported against the inputs that happen to run first: the readers'
# process-wide caches are filled once and kept.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:alloc_dealloc_mismatch=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

run_one() {
  local t="$1" dir="$work/$1"
  rm -rf "$dir/crashes"
  mkdir -p "$dir/corpus" "$dir/crashes"
  rm -f "$dir"/log "$dir"/log.* "$dir"/status.*
  local start end status=0
  start=$(date +%s)
  # The first folder receives new inputs; the repository's seeds are only read.
  local extra=()
  if [[ -n "${FUZZ_KEEP_GOING:-}" ]]; then extra=(-fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1); fi
  # FUZZ_JOBS processes share the target's corpus, each with a seed of its own and its
  # share of -runs: a reader as slow as the preference store's (a few hundred inputs a
  # second) needs many cores to reach millions in an hour.
  local jobs="${FUZZ_JOBS:-1}" each=()
  for b in "${budget[@]}"; do
    if [[ "$b" =~ ^-runs=([0-9]+)$ ]]; then each+=("-runs=$(((BASH_REMATCH[1] + jobs - 1) / jobs))")
    else each+=("$b")
    fi
  done
  local j
  for ((j = 1; j <= jobs; j++)); do
    local seed=()
    # A fixed seed with -runs: the smoke run tries the same inputs every time.
    if [[ " ${budget[*]} " == *" -runs="* ]]; then seed=(-seed="$j"); fi
    ( s=0
      "$bin/fuzz_$t" "${each[@]}" "${extra[@]}" "${seed[@]}" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
          -artifact_prefix="$dir/crashes/" "$dir/corpus" "fuzz/corpus/$t" >"$dir/log.$j" 2>&1 || s=$?
      echo "$s" >"$dir/status.$j" ) &
  done
  wait
  for ((j = 1; j <= jobs; j++)); do
    local s
    s=$(cat "$dir/status.$j")
    [[ "$status" -ne 0 ]] || status="$s"
  done
  cat "$dir"/log.* >"$dir/log"
  end=$(date +%s)
  echo "$status $((end - start))" >"$dir/result"
}

pids=()
for t in "${targets[@]}"; do
  if [[ ! -x "$bin/fuzz_$t" ]]; then echo "fuzz.sh: no target '$t'" >&2; exit 2; fi
  run_one "$t" &
  pids+=($!)
  while [[ $(jobs -rp | wc -l) -ge $parallel ]]; do wait -n || true; done
done
wait || true

failed=0
printf '%-14s %12s %8s %8s %8s  %s\n' target executions seconds corpus crashes status
for t in "${targets[@]}"; do
  dir="$work/$t"
  read -r status secs <"$dir/result"
  # Summed over the target's processes; fork mode prints no final stats, and there a
  # process's last progress line has its count.
  execs=0
  for log in "$dir"/log.*; do
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    [[ -n "$n" ]] || n=$(sed -n 's/^#\([0-9]*\).*/\1/p' "$log" | tail -1)
    execs=$((execs + ${n:-0}))
  done
  corpus=$(find "$dir/corpus" "fuzz/corpus/$t" -type f | wc -l)
  crashes=$(find "$dir/crashes" -type f | wc -l)
  verdict=ok
  if [[ "$status" -ne 0 || "$crashes" -gt 0 ]]; then
    verdict="FAILED (exit $status; see $dir/log)"
    failed=1
  fi
  printf '%-14s %12s %8s %8s %8s  %s\n' "$t" "${execs:-?}" "$secs" "$corpus" "$crashes" "$verdict"
done
exit "$failed"
