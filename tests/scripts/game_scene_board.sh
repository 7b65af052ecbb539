#!/usr/bin/env bash
# Opens the battle scene with GL under a virtual X server, takes a screenshot and checks that it
# shows the board: sky above, lawn cells with their guides, the path in front and the stand-in
# ally standing on its cell. Arguments: the breadfront executable, the build directory.
# Exit 77 (skip) only without an X server.
set -uo pipefail
game="$1"
build="$2"
probe="$build/tools/bf_png_probe"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

if ! command -v xvfb-run >/dev/null; then
  echo "game_scene_board: skipped: xvfb-run is not installed, no X server can start"
  exit 77
fi
if ! xvfb-run -a true >/dev/null 2>&1; then
  echo "game_scene_board: skipped: xvfb-run could not start an X server"
  exit 77
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

xvfb-run -a -s "-screen 0 1920x1080x24" "$game" --scene GameScene --frames 30 --screenshot "$out/board.png" \
  >"$out/log.txt" 2>&1
status=$?
if [ $status -ne 0 ] || [ ! -s "$out/board.png" ]; then
  echo "game_scene_board: breadfront failed (exit $status) or wrote no screenshot:"
  cat "$out/log.txt"
  exit 1
fi
if grep -q "\[error\]" "$out/log.txt"; then
  echo "game_scene_board: errors were logged:"
  cat "$out/log.txt"
  exit 1
fi
if [ ! -x "$probe" ]; then
  echo "game_scene_board: the PNG probe $probe was not built"
  exit 1
fi
if [ -n "${BREADFRONT_KEEP_SCREENSHOT:-}" ]; then cp "$out/board.png" "$BREADFRONT_KEEP_SCREENSHOT"; fi

read -r w h colours < <("$probe" "$out/board.png")
echo "game_scene_board: screenshot ${w}x${h}, $colours colours"
if [ "${colours:-0}" -lt 200 ]; then
  echo "game_scene_board: FAILED the screenshot is (nearly) a flat colour: $colours colours"
  exit 1
fi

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
expect_any "white guide outline on a free cell (row 4, column 6)" 0.2 -2.9 2.2 1.2 "#F4F8F0" 25
expect_any "path in front of the lawn" -2 -5.0 3 0.5 "#A1887F" 25
expect_any "stand-in ally on its cell (row 2, column 3)" -5.6 -0.1 1.2 1.6 "#F4B400" 30
expect_any "warm marker under the stand-in ally" -5.9 -0.5 1.8 0.4 "#E8D34E" 45
if [ $failures -ne 0 ]; then exit 1; fi
echo "game_scene_board: ok"
