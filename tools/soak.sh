#!/usr/bin/env bash
# The soak in one command: simulated minutes of battle played by the monkey (fixed 1/60 s steps,
# headless) with the resident memory sampled every simulated minute, then restarts of the battle
# through its settings. Usage:
#   tools/soak.sh [--asan] [--minutes M] [--restarts N] [--seed S]   (defaults: 30, 100, 1)
# The battle run fails when the resident size grows by more than 5 % from the third sample (after
# two minutes of warm-up) to the last; --asan runs the sanitizer build, where the leak checker
# looks at the exit of the restart run (growth is not judged there: the checker's quarantine
# holds freed memory). --minutes 0 or --restarts 0 skips that half.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build minutes=30 restarts=100 seed=1
while [ $# -gt 0 ]; do
  case "$1" in
    --asan) build="build-asan" ;;
    --minutes) minutes="$2"; shift ;;
    --restarts) restarts="$2"; shift ;;
    --seed) seed="$2"; shift ;;
    *) echo "soak: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
game="$build/breadfront"
[ -x "$game" ] || { echo "soak: no $game; build it first" >&2; exit 2; }
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
if [ "$minutes" -gt 0 ]; then
  start=$(date +%s)
  "$game" --headless --monkey "$seed" --soak --frames $((minutes * 3600)) 2>/dev/null | grep '^monkey: ' || status=1
  echo "soak: $minutes simulated minutes in $(( $(date +%s) - start )) s of wall time" >&2
fi
if [ "$restarts" -gt 0 ]; then
  start=$(date +%s)
  # Warnings go to standard error; the leak checker's report too, so it is kept.
  err="$(mktemp)"
  "$game" --headless --monkey "$seed" --restarts "$restarts" 2>"$err" | grep '^monkey: ' || status=1
  grep -A30 'LeakSanitizer\|runtime error' "$err" >&2 && status=1
  rm -f "$err"
  echo "soak: $restarts restarts in $(( $(date +%s) - start )) s of wall time" >&2
fi
exit $status
