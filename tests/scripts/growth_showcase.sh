#!/usr/bin/env bash
# Opens GrowthShowcase with GL under a virtual X server and checks the detail popup of a levelled
# ally wearing three pieces: the log tells the level bought, the pieces put on and the fourth one
# refused; the picture shows the paper panel, the green health bar, the sword in the first
# equipment place and the clover in the third. Arguments: the breadfront executable, the build
# directory. Exit 77 (skip) only without an X server.
set -uo pipefail
name=growth_showcase
game="$1"
build="$2"
. "$(dirname "$0")/lib/screenshot.sh"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
bf_need_x
bf_ignore_driver_leaks
failures=0
# Boxes in pixels of the 1280 x 720 screenshot (the interface is laid out for 1920 x 1080).
check() {  # png, what, x, y, width, height, colour, tolerance
  if ! "$probe" "$1" --any "$3" "$4" "$5" "$6" "$7" "$8" >/dev/null; then
    echo "$name: FAILED no $2 in box ($3, $4, $5 x $6)"
    failures=$((failures + 1))
  fi
}
expect_log() {  # log, text
  if ! grep -qF "$2" "$1"; then
    echo "$name: FAILED the log does not say: $2"
    failures=$((failures + 1))
  fi
}
printf '#!/bin/sh\nexec "%s" --fixed-step "$@"\n' "$1" > "$out/fixed-step"
chmod +x "$out/fixed-step"
game="$out/fixed-step"
bf_screenshot GrowthShowcase 330 1280x720 "$out/popup.png" "$out/popup.txt"
bf_measure "$out/popup.png" 200
expect_log "$out/popup.txt" "GrowthShowcase: level 6, spent 300"
expect_log "$out/popup.txt" "GrowthShowcase: wearing 3"
expect_log "$out/popup.txt" "GrowthShowcase: equip_shield refused"
check "$out/popup.png" "paper panel" 380 170 60 30 "#FFF8E1" 12
check "$out/popup.png" "green health bar" 400 488 200 24 "#8BC34A" 20
check "$out/popup.png" "sword in the first place" 650 390 70 65 "#CFD8DC" 20
check "$out/popup.png" "clover in the third place" 822 390 70 65 "#8BC34A" 20
[ $failures -eq 0 ] || exit 1
echo "$name: ok"
