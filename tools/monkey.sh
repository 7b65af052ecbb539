#!/usr/bin/env bash
# The monkey in one command: random input across the title, the battle and every popup, with the
# battle's invariants checked every frame. Usage:
#   tools/monkey.sh [--asan] [SEED [FRAMES]]     (defaults: seed 1, 100000 frames)
# --asan runs the sanitizer build (build-asan, made with `cmake --preset asan`): any address or
# undefined-behaviour report ends the run. The exit code is the game's: 0 when every check held.
# A failure prints its seed and frame; the same two numbers replay it exactly.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
case "${1:-}" in -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;; esac
if [ "${1:-}" = "--asan" ]; then build="build-asan"; shift; fi
seed="${1:-1}"
frames="${2:-100000}"
game="$build/breadfront"
[ -x "$game" ] || { echo "monkey: no $game; build it first (cmake --build --preset default, or asan)" >&2; exit 2; }
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
start=$(date +%s)
set +e
"$game" --headless --monkey "$seed" --frames "$frames"
rc=$?
set -e
echo "monkey: exit $rc after $(( $(date +%s) - start )) s of wall time" >&2
exit $rc
