#!/usr/bin/env bash
# Plays every bot mission under many seeds and tabulates the failures by kind, to tell a
# bot that plays well from one that was lucky with the suite's fixed seed.
#   scripts/bot-sweep.sh [first-seed] [last-seed] [jobs]     (defaults: 1 30 4)
# Needs the dev build (cmake --build --preset dev --target game_bot_tests). Each run's
# full output is kept under $OUTPOST_SWEEP_DIR (default build/dev/bot-sweep) so a failure
# can be read afterwards; OUTPOST_BOT_SEED=<seed> with the test's filter plays it again.
set -euo pipefail
cd "$(dirname "$0")/.."
first="${1:-1}" last="${2:-30}" jobs="${3:-4}"
bin=build/dev/tests/game/bot/game_bot_tests
[[ -x "$bin" ]] || { echo "no $bin: build the dev preset first" >&2; exit 2; }
out="${OUTPOST_SWEEP_DIR:-build/dev/bot-sweep}"
rm -rf "$out" && mkdir -p "$out"
# A copy is played, so the build may go on while the sweep runs.
cp "$bin" "$out/game_bot_tests" && bin="$out/game_bot_tests"
# Each case's name after its suite's: Mission3 (first mode), Mode2Mission1, ...
missions="$("$bin" --gtest_list_tests --gtest_filter='*BotMission*' | sed -n 's/^  [^/ ]*\/\([A-Za-z0-9]*\).*/\1/p')"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy OUTPOST_AUDIO=null ALSOFT_DRIVERS=null
export bin out

one() {
  local seed="$1" mission="$2" log="$out/s$1-m$2.log" kind=ok
  if ! OUTPOST_BOT_SEED="$seed" "$bin" --gtest_filter="*BotMission*/$mission" >"$log" 2>&1; then
    if grep -q 'still playing:' "$log"; then kind=timeout
    elif grep -q 'lost:' "$log"; then kind=lost
    elif grep -q 'never hit back:' "$log"; then kind=no-hit
    elif grep -q 'killCount' "$log"; then kind=kills
    else kind=crash; fi
  fi
  echo "$seed $mission $kind"
}
export -f one

for s in $(seq "$first" "$last"); do for m in $missions; do echo "$s $m"; done; done |
  xargs -P "$jobs" -n 2 bash -c 'one "$@"' _ | sort -n -k1,1 -k2,2 >"$out/results.txt"

total=$(wc -l <"$out/results.txt")
failed=$(awk '$3 != "ok"' "$out/results.txt" | wc -l)
echo "runs $total, failed $failed"
echo "failures by kind:"
awk '$3 != "ok" { n[$3]++ } END { for (k in n) printf "  %-8s %d\n", k, n[k] }' "$out/results.txt" | sort
echo "failures by mission:"
awk '$3 != "ok" { n[$2]++ } END { for (k in n) printf "  mission %-3s %d\n", k, n[k] }' "$out/results.txt" | sort -n -k2
echo "failed runs (seed mission kind; log in $out/s<seed>-m<mission>.log):"
awk '$3 != "ok" { print "  " $0 }' "$out/results.txt"
[[ "$failed" -eq 0 ]]
