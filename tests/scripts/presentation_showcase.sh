#!/usr/bin/env bash
# Opens PresentationShowcase with GL under a virtual X server, one frame after the enemies are hit,
# and checks what a player sees of the characters' look: the selected Lobber's gold outline, a
# Cheems flashing white, an ally's green level badge and an enemy's red one. A frame between two
# hits shows no flash. Arguments: the breadfront executable, the build directory. Exit 77 (skip)
# only without an X server.
set -uo pipefail
name=presentation_showcase
game="$1"
build="$2"
. "$(dirname "$0")/lib/screenshot.sh"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
bf_need_x
bf_ignore_driver_leaks
failures=0
# Boxes in pixels of the 1280 x 720 screenshot; the scene runs on a fixed step with seed 3.
check() {  # png, what, x, y, width, height, colour, tolerance, expected probe status
  "$probe" "$1" --any "$3" "$4" "$5" "$6" "$7" "$8" >/dev/null 2>&1
  local status=$?
  if [ "$status" -ne "$9" ]; then
    if [ "$9" -eq 0 ]; then echo "$name: FAILED no $2 in box ($3, $4, $5 x $6)"
    else echo "$name: FAILED $2 in box ($3, $4, $5 x $6)"; fi
    failures=$((failures + 1))
  fi
}
printf '#!/bin/sh\nexec "%s" --fixed-step --seed 3 "$@"\n' "$1" > "$out/fixed-step"
chmod +x "$out/fixed-step"
game="$out/fixed-step"
bf_screenshot PresentationShowcase 312 1280x720 "$out/hit.png" "$out/hit.txt"
bf_measure "$out/hit.png" 200
check "$out/hit.png" "gold selection outline round the Lobber" 515 255 150 130 "#FFCC26" 40 0
check "$out/hit.png" "white flash on the top Cheems" 935 245 70 40 "#FFFFFF" 6 0
check "$out/hit.png" "green level badge of the Baker" 410 150 25 22 "#00FF4D" 40 0
check "$out/hit.png" "red level badge of the top Cheems" 918 155 22 22 "#FF4242" 40 0
bf_screenshot PresentationShowcase 300 1280x720 "$out/between.png" "$out/between.txt"
check "$out/between.png" "a flash between two hits" 935 245 70 40 "#FFFFFF" 6 1
[ $failures -eq 0 ] || exit 1
echo "$name: ok"
