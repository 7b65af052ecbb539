#!/usr/bin/env bash
# Renders the RenderSmoke scene with GL under a virtual X server and checks a few pixels of the
# screenshot: layer and z order, the outline, gray and fill shaders, a hidden draw group, the text.
# Arguments: the breadfront executable, the build directory. Exit 77 (skip) only without an X server.
set -uo pipefail
name=gl_smoke
game="$1"
build="$2"
# shellcheck source=lib/screenshot.sh
. "$(dirname "$0")/lib/screenshot.sh"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
bf_need_x
bf_ignore_driver_leaks
bf_screenshot RenderSmoke 5 1280x720 "$out/smoke.png" "$out/log.txt"
bf_measure "$out/smoke.png"
# The scene's camera shows 10 world units of height, centred on the origin.
px() { awk -v w="$w" -v h="$h" -v x="$1" 'BEGIN { printf "%d", w / 2 + x * h / 10 }'; }
py() { awk -v h="$h" -v y="$1" 'BEGIN { printf "%d", h / 2 - y * h / 10 }'; }

failures=0
check() {  # name, world x, world y, colour or "gray", tolerance
  local x y
  x=$(px "$2"); y=$(py "$3")
  if ! "$probe" "$out/smoke.png" "$x" "$y" "$4" "$5" >/dev/null; then
    echo "gl_smoke: FAILED $1 at world ($2, $3) = pixel ($x, $y): $("$probe" "$out/smoke.png" "$x" "$y")"
    failures=$((failures + 1))
  fi
}
sky="#B3E6FC"
check "red alone"                        -5.5  2.0  "#E61A1A" 6
check "lower z (blue) in front of red"   -4.5  2.0  "#1A33E6" 6
check "foreground (green) over blue"     -3.2  2.8  "#00CC00" 6
check "shadow layer (yellow) peeks out"  -6.5  1.5  "#FFE600" 6
check "shadow layer behind character"    -5.8  1.5  "#E61A1A" 6
check "outlined sprite itself"            0.0  2.0  "#FFFFFF" 4
check "outline ring right"                0.8  2.0  "#FF00FF" 10
check "outline ring top"                  0.0  2.8  "#FF00FF" 10
check "nothing beyond the outline"        0.95 2.0  "$sky"    6
check "gray shader"                       3.5  2.0  gray      4
check "gray keeps luminance"              3.5  2.0  "#969696" 8
check "no uniform leaks between batches"  4.5  0.6  "#FF8000" 6
check "fill shader half way to white"     5.5  2.0  "#8080FF" 6
check "hidden draw group draws nothing"   5.5 -1.2  "$sky"    6
check "ground strip"                      0.0 -3.7  "#8BC34A" 6
# The Chinese label: dark brown glyph pixels somewhere in its box.
if ! "$probe" "$out/smoke.png" --any "$(px -2.5)" "$(py -2.7)" "$(awk -v h="$h" 'BEGIN{printf "%d", h/2}')" \
     "$(awk -v h="$h" 'BEGIN{printf "%d", h*0.06}')" "#3B2A20" 40 >/dev/null; then
  echo "gl_smoke: FAILED text: no dark glyph pixels around world (0, -3)"
  failures=$((failures + 1))
fi
# The outline drawn in the grown margin of a sprite (white; the loaf itself has no white).
if ! "$probe" "$out/smoke.png" --any "$(px -0.6)" "$(py -0.6)" "$(awk -v h="$h" 'BEGIN{printf "%d", h*0.12}')" \
     "$(awk -v h="$h" 'BEGIN{printf "%d", h*0.12}')" "#FFFFFF" 8 >/dev/null; then
  echo "gl_smoke: FAILED grown-mesh outline: no white outline pixels around world (0, -1.2)"
  failures=$((failures + 1))
fi
# Board text: white glyphs with a dark outline on the grass.
for colour in "#FFFFFF" "#3B2A20"; do
  if ! "$probe" "$out/smoke.png" --any "$(px -1.5)" "$(py -4.0)" "$(awk -v h="$h" 'BEGIN{printf "%d", h*0.3}')" \
       "$(awk -v h="$h" 'BEGIN{printf "%d", h*0.06}')" "$colour" 24 >/dev/null; then
    echo "gl_smoke: FAILED outlined board text: no $colour pixels around world (0, -4.3)"
    failures=$((failures + 1))
  fi
done
if [ "$colours" -lt 50 ]; then
  echo "gl_smoke: FAILED: only $colours colours, the icons and text are missing"
  failures=$((failures + 1))
fi
# The world drawn offscreen and composited without post-processing is the identity.
if xvfb-run -a -s "-screen 0 1280x720x24" "$game" --scene RenderSmokeOffscreen --frames 5 \
     --screenshot "$out/offscreen.png" >"$out/log2.txt" 2>&1; then
  if ! diff_out=$("$probe" "$out/smoke.png" --diff "$out/offscreen.png" 0 2>&1); then
    echo "gl_smoke: FAILED offscreen world pass differs from the direct one: $diff_out"
    failures=$((failures + 1))
  fi
else
  echo "gl_smoke: FAILED offscreen run:"
  cat "$out/log2.txt"
  failures=$((failures + 1))
fi
if [ $failures -ne 0 ]; then
  cp "$out/smoke.png" "$build/gl_smoke_failed.png" 2>/dev/null && echo "gl_smoke: kept $build/gl_smoke_failed.png"
  exit 1
fi
echo "gl_smoke: all pixel checks passed"
