#!/usr/bin/env bash
# Opens GrowthShowcase with GL under a virtual X server and checks the detail popup of a levelled
# ally wearing three pieces: the log tells the level bought, the pieces put on and the fourth one
# refused; the picture shows the paper panel, the green health bar, the sword in the first
# equipment place and the clover in the third, and the inventory beside it. A later picture shows
# the inventory turned to its second page by the pieces flown in. Arguments: the breadfront
# executable, the build directory. Exit 77 (skip) only without an X server.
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
bf_screenshot GrowthShowcase 470 1280x720 "$out/popup.png" "$out/popup.txt"
bf_measure "$out/popup.png" 200
expect_log "$out/popup.txt" "GrowthShowcase: level 6, spent 300"
expect_log "$out/popup.txt" "GrowthShowcase: wearing 3"
expect_log "$out/popup.txt" "GrowthShowcase: equip_shield refused"
expect_log "$out/popup.txt" "Add All Equipments"
check "$out/popup.png" "paper panel" 300 165 80 25 "#FFF8E1" 12
check "$out/popup.png" "green health bar" 190 490 200 20 "#8BC34A" 20
check "$out/popup.png" "sword in the first place" 440 390 65 65 "#CFD8DC" 20
check "$out/popup.png" "clover in the third place" 612 390 65 65 "#8BC34A" 20
check "$out/popup.png" "wooden inventory panel" 1080 100 150 20 "#8D6E63" 20
bf_screenshot GrowthShowcase 700 1280x720 "$out/page2.png" "$out/page2.txt"
expect_log "$out/page2.txt" "GrowthShowcase: inventory 10 pieces, page 2 of 2"
check "$out/page2.png" "previous-page arrow" 938 358 16 24 "#3B2A20" 30
if grep -q "\[error\]" "$out/popup.txt" "$out/page2.txt"; then
  echo "$name: FAILED errors were logged"
  failures=$((failures + 1))
fi
[ $failures -eq 0 ] || exit 1
echo "$name: ok"
