#!/usr/bin/env bash
# Opens the UiShowcase scene with GL under a virtual X server, takes a screenshot and checks that it
# shows the interface: not a flat colour, the wood background, paper panels and the gold button.
# Arguments: the breadfront executable, the build directory. Exit 77 (skip) only without an X server.
set -uo pipefail
name=ui_showcase
game="$1"
build="$2"
# shellcheck source=lib/screenshot.sh
. "$(dirname "$0")/lib/screenshot.sh"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
bf_need_x
bf_ignore_driver_leaks
bf_screenshot UiShowcase 30 1920x1080 "$out/out.png" "$out/log.txt"
bf_measure "$out/out.png" 200

# The interface is laid out on a 1920x1080 reference; map reference points (centre origin, y up)
# to pixels of the screenshot, whatever size the window got.
px() { awk -v w="$w" -v h="$h" -v x="$1" 'BEGIN { s = h / 1080; if (w / 1920 < s) s = w / 1920; printf "%d", w / 2 + x * s }'; }
py() { awk -v w="$w" -v h="$h" -v y="$1" 'BEGIN { s = h / 1080; if (w / 1920 < s) s = w / 1920; printf "%d", h / 2 - y * s }'; }
failures=0
check() {  # name, reference x, reference y, colour, tolerance
  local x y
  x=$(px "$2"); y=$(py "$3")
  if ! "$probe" "$out/out.png" "$x" "$y" "$4" "$5" >/dev/null; then
    echo "ui_showcase: FAILED $1 at ($2, $3) = pixel ($x, $y): $("$probe" "$out/out.png" "$x" "$y")"
    failures=$((failures + 1))
  fi
}
check "wood background"          -930  0     "#8D6E63" 24
check "paper of the middle panel"  0   -420  "#FFF8E1" 12
check "gold start button"         -800  190  "#F4B400" 16
check "blue settings button"      -800  10   "#42A5F5" 16
[ $failures -eq 0 ] || exit 1
echo "ui_showcase: ok"
