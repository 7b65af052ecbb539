#!/usr/bin/env bash
# Opens the battle scene with GL under a virtual X server, takes a screenshot of its first frames
# (before the opening pan has moved the camera and the interface has come in) and checks that it
# shows the board: sky above, lawn cells (their guides show only while a card is being placed) and the path in front. Arguments: the breadfront executable, the build directory.
# Exit 77 (skip) only without an X server.
set -uo pipefail
name=game_scene_board
game="$1"
build="$2"
# shellcheck source=lib/screenshot.sh
. "$(dirname "$0")/lib/screenshot.sh"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
bf_need_x
bf_ignore_driver_leaks
bf_screenshot GameScene 3 1920x1080 "$out/board.png" "$out/log.txt"
if [ -n "${BREADFRONT_KEEP_SCREENSHOT:-}" ]; then cp "$out/board.png" "$BREADFRONT_KEEP_SCREENSHOT"; fi
bf_measure "$out/board.png" 200

# The camera starts at x 0 with half a height of 5.5 world units: map world points to pixels.
px() { awk -v w="$w" -v h="$h" -v x="$1" 'BEGIN { printf "%d", w / 2 + x * h / 11 }'; }
py() { awk -v h="$h" -v y="$1" 'BEGIN { printf "%d", h / 2 - y * h / 11 }'; }
failures=0
expect_any() {  # what, world x, world y, world width, world height, colour, tolerance
  local x y wpx hpx
  x=$(px "$2"); y=$(py "$(awk -v a="$3" -v b="$5" 'BEGIN { print a + b }')")
  wpx=$(awk -v a="$4" -v h="$h" 'BEGIN { printf "%d", a * h / 11 }')
  hpx=$(awk -v a="$5" -v h="$h" 'BEGIN { printf "%d", a * h / 11 }')
  if ! "$probe" "$out/board.png" --any "$x" "$y" "$wpx" "$hpx" "$6" "$7" >/dev/null; then
    echo "game_scene_board: FAILED no $1 near world ($2, $3)"
    failures=$((failures + 1))
  fi
}
expect_any "sky" -1 4.6 2 0.5 "#C7ECFD" 30
expect_any "lawn green on a free cell (row 4, column 6)" 0.9 -2.5 0.5 0.4 "#8BC34A" 45
expect_any "path in front of the lawn" -2 -5.0 3 0.5 "#A1887F" 25
if [ $failures -ne 0 ]; then exit 1; fi
echo "game_scene_board: ok"
