#!/usr/bin/env bash
# Opens SkillShowcase with GL under a virtual X server twice and checks the pictures: a melon high
# in the air between its thrower and the walking target (0.5 s into its flight), and later the
# red card backs flying at the row of targets. The camera shows 8 world units of height and the
# scene's throws are seeded, so the positions repeat. Arguments: the breadfront executable, the
# build directory. Exit 77 (skip) only without an X server.
set -uo pipefail
name=skill_showcase
game="$1"
build="$2"
. "$(dirname "$0")/lib/screenshot.sh"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
bf_need_x
bf_ignore_driver_leaks
failures=0
check() {  # png, what, world x, world y (top-left), world width, world height, colour, tolerance
  bf_measure "$1"
  local x y bw bh
  x=$(awk -v w="$w" -v h="$h" -v s="$3" 'BEGIN { printf "%d", w / 2 + s * h / 8 }')
  y=$(awk -v h="$h" -v s="$4" 'BEGIN { printf "%d", h / 2 - s * h / 8 }')
  bw=$(awk -v h="$h" -v s="$5" 'BEGIN { printf "%d", s * h / 8 }')
  bh=$(awk -v h="$h" -v s="$6" 'BEGIN { printf "%d", s * h / 8 }')
  if ! "$probe" "$1" --any "$x" "$y" "$bw" "$bh" "$7" "$8" >/dev/null; then
    echo "$name: FAILED no $2 in world box ($3, $4, $5 x $6)"
    failures=$((failures + 1))
  fi
}
# Fixed steps: frame N is the same moment of the scene however busy the machine is.
printf '#!/bin/sh\nexec "%s" --fixed-step "$@"\n' "$1" > "$out/fixed-step"
chmod +x "$out/fixed-step"
game="$out/fixed-step"
bf_screenshot SkillShowcase 62 1280x720 "$out/melon.png" "$out/melon.txt"
check "$out/melon.png" "melon near the top of its arc" -2.0 1.7 2.0 1.2 "#33691E" 30
bf_screenshot SkillShowcase 100 1280x720 "$out/cards.png" "$out/cards.txt"
check "$out/cards.png" "red card backs in flight" -1.0 3.0 6.0 2.2 "#C62828" 30
[ $failures -eq 0 ] || exit 1
echo "$name: ok"
