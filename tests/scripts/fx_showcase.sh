#!/usr/bin/env bash
# Opens FxShowcase with GL under a virtual X server and checks the screenshot: the named effects
# played through the effects service are drawn (gold level-up sparkles, pink petals, the purple
# guitar ring, the joker's gold frame) and the post-processing really ran (the vignette darkens the
# corners well below the sky's own colour). The camera shows 11 world units of height. Arguments: the breadfront
# executable, the build directory. Exit 77 (skip) only without an X server.
set -uo pipefail
name=fx_showcase
game="$1"
build="$2"
# shellcheck source=lib/screenshot.sh
. "$(dirname "$0")/lib/screenshot.sh"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
bf_need_x
bf_ignore_driver_leaks
# On the game's clock (0.7 s in, within the effects' 0.9 s replay): in real time a slow frame
# (a sanitizer build on a busy machine) moved the picture to a moment between two replays.
BF_SCREENSHOT_ARGS="--fixed-step --seed 1" bf_screenshot FxShowcase 42 1920x1080 "$out/out.png" "$out/log.txt"
bf_measure "$out/out.png"
px() { awk -v w="$w" -v h="$h" -v x="$1" 'BEGIN { printf "%d", w / 2 + x * h / 11 }'; }
py() { awk -v h="$h" -v y="$1" 'BEGIN { printf "%d", h / 2 - y * h / 11 }'; }
failures=0
any() {  # name, world x, world y (top-left of the box), world width, world height, colour, tolerance
  local x y bw bh
  x=$(px "$2"); y=$(py "$3")
  bw=$(awk -v h="$h" -v s="$4" 'BEGIN { printf "%d", s * h / 11 }'); bh=$(awk -v h="$h" -v s="$5" 'BEGIN { printf "%d", s * h / 11 }')
  if ! "$probe" "$out/out.png" --any "$x" "$y" "$bw" "$bh" "$6" "$7" >/dev/null; then
    echo "fx_showcase: FAILED no $1 in world box ($2, $3, $4 x $5)"
    failures=$((failures + 1))
  fi
}
any "gold level-up sparkle" -9.4 3.2 2.4 1.8 "#F4B400" 60
any "pink sakura petal"      -2.8 3.4 2.4 1.8 "#F8BBD0" 30
any "purple guitar ring"      4.6 -0.9 3.4 1.2 "#BA68C8" 40
any "joker's gold frame"     -8.9 -3.8 1.4 1.6 "#F4B400" 50
# Vignette: the top-left corner of a sky-blue frame comes out much darker than the sky.
corner=$("$probe" "$out/out.png" 2 2)
red=$((16#${corner:1:2}))
if [ "$red" -gt 150 ]; then
  echo "fx_showcase: FAILED the corner $corner is not darkened by the vignette (sky is #B3E5FC)"
  failures=$((failures + 1))
fi
[ $failures -eq 0 ] || exit 1
echo "fx_showcase: ok"
