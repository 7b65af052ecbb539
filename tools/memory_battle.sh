#!/usr/bin/env bash
# Resident memory of the game over a ten-minute scripted battle, run headless: the game plays
# examples/ten_minute_battle.json (a defended board, a hundred enemies at once three times, level-ups)
# while this script samples the process's resident set (VmRSS) a few times a second. Prints the
# curve (one line per tenth of the run), the peak and the value at the end, in MB.
#
#   tools/memory_battle.sh [--game PATH] [--script FILE] [--seed N] [--log FILE]
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
game=./build/breadfront
script=examples/ten_minute_battle.json
seed=7
log=""
while [ $# -gt 0 ]; do
  case "$1" in
    --game) game="${2:-}"; shift 2 ;;
    --script) script="${2:-}"; shift 2 ;;
    --seed) seed="${2:-}"; shift 2 ;;
    --log) log="${2:-}"; shift 2 ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "memory_battle: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -x "$game" ] || { echo "memory_battle: no game at $game (build it first)" >&2; exit 2; }
[ -r /proc/self/status ] || { echo "memory_battle: needs /proc (Linux)" >&2; exit 2; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
[ -n "$log" ] || log="$out/battle.json"

"$game" --headless --seed "$seed" --script "$script" --log "$log" >"$out/game.txt" 2>&1 &
pid=$!
start=$EPOCHREALTIME
: >"$out/rss"
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
  [ -n "$rss" ] && echo "$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }') $rss" >>"$out/rss"
  sleep 0.2
done
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
  echo "memory_battle: the game ended with $status; its output:" >&2
  tail -20 "$out/game.txt" >&2
  exit 1
fi
outcome=$(grep -o '"result": *"[^"]*"' "$log" | tail -1)
awk -v outcome="$outcome" '{ t[NR] = $1; r[NR] = $2 / 1024; if (r[NR] > peak) peak = r[NR] } END {
  if (NR == 0) { print "memory_battle: no samples"; exit 1 }
  for (k = 1; k <= 10; ++k) { i = int(NR * k / 10); if (i < 1) i = 1; printf "%3d%% of the run (%6.1f s): %6.1f MB\n", k * 10, t[i], r[i] }
  printf "resident memory over the ten-minute battle: peak %.1f MB, at the end %.1f MB (%s)\n", peak, r[NR], outcome }' "$out/rss"
