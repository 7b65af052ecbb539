#!/usr/bin/env bash
# Opens BuffCardShowcase with GL under a virtual X server: the battle starts (its random buff card),
# the same kind is gained twice more and two other kinds once, and the popup is open with the
# repeated card tapped. The log tells the counts; the picture shows the popup's paper, the gold
# card pictures, the tapped widget's green selection, the detail panel beside the popup and the
# button in the top bar. Arguments: the breadfront executable, the build directory. Exit 77 (skip)
# only without an X server.
set -uo pipefail
name=buff_card_showcase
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
printf '#!/bin/sh\nexec "%s" --fixed-step --seed 4 "$@"\n' "$1" > "$out/fixed-step"
chmod +x "$out/fixed-step"
game="$out/fixed-step"
bf_screenshot BuffCardShowcase 420 1280x720 "$out/popup.png" "$out/popup.txt"
bf_measure "$out/popup.png" 200
if ! grep -qE "BuffCardShowcase: buff_[a-z]+ x3" "$out/popup.txt"; then
  echo "$name: FAILED the log shows no card held three times"
  failures=$((failures + 1))
fi
[ "$(grep -cE 'BuffCardShowcase: buff_[a-z]+ x1' "$out/popup.txt")" -eq 2 ] || {
  echo "$name: FAILED the log does not show two other kinds held once"
  failures=$((failures + 1))
}
grep -qF "Add A Random Buff Card" "$out/popup.txt" || {
  echo "$name: FAILED the start gave no random buff card"
  failures=$((failures + 1))
}
check "$out/popup.png" "popup paper" 300 575 300 10 "#FFF8E1" 12
check "$out/popup.png" "gold card picture" 240 232 70 20 "#F4B400" 20
check "$out/popup.png" "green selection of the tapped card" 212 380 10 20 "#8BC34A" 20
check "$out/popup.png" "detail panel paper beside the popup" 790 150 340 20 "#FFF8E1" 12
check "$out/popup.png" "buff-card button in the top bar" 665 20 40 40 "#F4B400" 20
[ $failures -eq 0 ] || exit 1
echo "$name: ok"
