#!/usr/bin/env bash
# Opens SkeletonShowcase with GL under a virtual X server, takes a screenshot and checks that the
# authored character is drawn from its parts: the idle and walking bodies in the character's tan,
# the sky around them, and the interface portrait. Arguments: the breadfront executable, the build
# directory. Exit 77 (skip) only without an X server.
set -uo pipefail
name=skeleton_showcase
game="$1"
build="$2"
# shellcheck source=lib/screenshot.sh
. "$(dirname "$0")/lib/screenshot.sh"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
bf_need_x
bf_ignore_driver_leaks
bf_screenshot SkeletonShowcase 40 1920x1080 "$out/out.png" "$out/log.txt"
bf_measure "$out/out.png" 200

# The camera shows 6 world units of height centred on the origin; map world points to pixels.
px() { awk -v w="$w" -v h="$h" -v x="$1" 'BEGIN { printf "%d", w / 2 + x * h / 6 }'; }
py() { awk -v h="$h" -v y="$1" 'BEGIN { printf "%d", h / 2 - y * h / 6 }'; }
failures=0
check() {  # name, world x, world y, colour, tolerance
  local x y
  x=$(px "$2"); y=$(py "$3")
  if ! "$probe" "$out/out.png" "$x" "$y" "$4" "$5" >/dev/null; then
    echo "skeleton_showcase: FAILED $1 at world ($2, $3) = pixel ($x, $y): $("$probe" "$out/out.png" "$x" "$y")"
    failures=$((failures + 1))
  fi
}
# Body bones sit 0.58 above the ground line at y -1.3.
check "idle body (tan)"         -4.1   -0.72 "#E0B97A" 24
check "walking body (tan)"      -1.35  -0.70 "#E0B97A" 30
check "sky above the idle dog"  -4.1    1.2  "#B3E5FC" 12
check "idle head (tan)"         -4.37  -0.17 "#E0B97A" 30
# The portrait: some of the character's tan inside the top-right panel.
x0=$(awk -v w="$w" 'BEGIN { printf "%d", w - w * 0.16 }'); pw=$(awk -v w="$w" 'BEGIN { printf "%d", w * 0.13 }')
if ! "$probe" "$out/out.png" --any "$x0" "$((h / 20))" "$pw" "$((h / 4))" "#E0B97A" 20 >/dev/null; then
  echo "skeleton_showcase: FAILED no tan of the portrait in the top-right panel"
  failures=$((failures + 1))
fi
[ $failures -eq 0 ] || exit 1
echo "skeleton_showcase: ok"
