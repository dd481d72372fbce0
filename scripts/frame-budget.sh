#!/usr/bin/env bash
# Measures what the frame budget is judged on, with the release build under Mesa's
# software rasteriser on two cores, and prints one table:
#   - the Compound level in play with the machine gun firing: median and 95th percentile
#     frame time (from a frame's start to the end of its buffer swap), each run starting
#     from a fresh data folder so the first start picks the preset from the renderer;
#   - start to the first menu frame;
#   - menu to the first level frame: the work of the two scene switches on the way
#     (menu to loading scene, loading scene to level), without the loading screens'
#     deliberate pacing (their bars rise at a set speed however fast the level builds).
#   The start and switch runs share one data folder, as a player's starts do: the very
#   first entry into the level bakes its navigation mesh and keeps it there, so that one
#   is run first and reported on its own line.
# Each figure is the median over the runs. Usage:
#   scripts/frame-budget.sh [play-runs] [start-runs]      (defaults: 5 10)
# Needs the release build of the game (cmake --preset release && cmake --build --preset
# release --target outpost) and Xvfb. OUTPOST_CORES (default 0,1) and LP_NUM_THREADS
# (default 2) set where the rasteriser runs; OUTPOST_DISPLAY (default :95) the display.
set -euo pipefail
cd "$(dirname "$0")/.."
play_runs="${1:-5}" start_runs="${2:-10}"
bin="${OUTPOST_BIN:-build/release/app/outpost}"
[[ -x "$bin" ]] || { echo "no $bin: build the release preset first" >&2; exit 2; }
cores="${OUTPOST_CORES:-0,1}"
display="${OUTPOST_DISPLAY:-:95}"
frames="${OUTPOST_PLAY_FRAMES:-900}"
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}" SDL_AUDIODRIVER=dummy OUTPOST_AUDIO=null ALSOFT_DRIVERS=null
export DISPLAY="$display"
work="$(mktemp -d /tmp/frame-budget.XXXXXX)"
xvfb_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
if ! xdpyinfo -display "$display" >/dev/null 2>&1; then
  Xvfb "$display" -screen 0 1280x720x24 >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
fi

run() {  # run <log> <args...>: one run from a fresh data folder (KEEP_DATA=1: the last one)
  local log="$1"; shift
  [[ "${KEEP_DATA:-0}" == 1 ]] || rm -rf "$work/data"
  taskset -c "$cores" "$bin" --data-dir "$work/data" --width 1280 --height 720 "$@" >"$log" 2>&1 || {
    echo "run failed: $bin $*" >&2; tail -5 "$log" >&2; exit 1; }
}
median() { sort -g | awk '{v[NR]=$1} END {if (NR==0) print "-"; else if (NR%2) print v[(NR+1)/2]; else printf "%.2f\n", (v[NR/2]+v[NR/2+1])/2}'; }

: >"$work/p50" ; : >"$work/p95"; : >"$work/first"; : >"$work/switch"; : >"$work/scene"
for i in $(seq "$play_runs"); do
  run "$work/play.log" --scene Compound --autostart --gun mg --hold-fire --frames "$frames" --stats
  line="$(grep -o 'frame time p50 [0-9.]* ms, p95 [0-9.]* ms' "$work/play.log")"
  echo "$line" | awk '{print $4}' >>"$work/p50"
  echo "$line" | awk '{print $7}' >>"$work/p95"
  grep -o 'scene drawn at [0-9x]*, quality [A-Za-z]*' "$work/play.log" | tail -1 >>"$work/scene"
done
switch_ms() {  # the two switches of a menu run's log, added
  local sw loading level
  sw="$(grep -o 'switches:.*' "$1" || true)"
  loading="$(echo "$sw" | grep -o 'Loading [0-9]* ms' | awk '{print $2}')"
  level="$(echo "$sw" | grep -o 'Compound [0-9]* ms' | awk '{print $2}')"
  [[ -n "$loading" && -n "$level" ]] || { echo "no level reached: $sw" >&2; exit 1; }
  echo $((loading + level))
}
# The menu's own way into a level; enough frames to see the level's first ones.
run "$work/menu.log" --autostart --frames 600
cold="$(switch_ms "$work/menu.log")"
for i in $(seq "$start_runs"); do
  KEEP_DATA=1 run "$work/start.log" --frames 2
  grep -o 'first frame [0-9]* ms' "$work/start.log" | awk '{print $3}' >>"$work/first"
done
for i in $(seq "$start_runs"); do
  KEEP_DATA=1 run "$work/menu.log" --autostart --frames 600
  switch_ms "$work/menu.log" >>"$work/switch"
done

load="$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-44s %10s %8s\n' "measure (median)" "value" "target"
printf '%-44s %10s %8s\n' "level, mg firing: frame p50 (ms)" "$(median <"$work/p50")" "16.7"
printf '%-44s %10s %8s\n' "level, mg firing: frame p95 (ms)" "$(median <"$work/p95")" "25"
printf '%-44s %10s %8s\n' "start to first menu frame (ms)" "$(median <"$work/first")" "400"
printf '%-44s %10s %8s\n' "menu to first level frame (ms)" "$(median <"$work/switch")" "500"
printf '%-44s %10s %8s\n' "  the first entry ever, baking the nav mesh" "$cold" "-"
echo "runs: $play_runs in play ($frames frames each), $start_runs of each start; cores $cores, LP_NUM_THREADS=$LP_NUM_THREADS"
echo "last play run: $(tail -1 "$work/scene"); load average $load"
