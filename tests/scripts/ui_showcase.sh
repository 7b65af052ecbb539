#!/usr/bin/env bash
# Opens the UiShowcase scene with GL under a virtual X server, takes a screenshot and checks that it
# shows the interface: not a flat colour, the wood background, paper panels and the gold button.
# Arguments: the breadfront executable, the build directory. Exit 77 (skip) only without an X server.
set -uo pipefail
game="$1"
build="$2"
probe="$build/tools/bf_png_probe"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
# The GL driver and fontconfig keep allocations until exit that are not ours; the unit tests
# check our own leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

if ! command -v xvfb-run >/dev/null; then
  echo "ui_showcase: skipped: xvfb-run is not installed, no X server can start"
  exit 77
fi
if ! xvfb-run -a true >/dev/null 2>&1; then
  echo "ui_showcase: skipped: xvfb-run could not start an X server"
  exit 77
fi

xvfb-run -a -s "-screen 0 1920x1080x24" "$game" --scene UiShowcase --frames 30 --screenshot "$out/out.png" \
  >"$out/log.txt" 2>&1
status=$?
if [ $status -ne 0 ] || [ ! -s "$out/out.png" ]; then
  echo "ui_showcase: breadfront failed (exit $status) or wrote no screenshot:"
  cat "$out/log.txt"
  exit 1
fi
if grep -q "\[error\]" "$out/log.txt"; then
  echo "ui_showcase: errors were logged:"
  cat "$out/log.txt"
  exit 1
fi
if [ ! -x "$probe" ]; then
  echo "ui_showcase: the PNG probe $probe was not built"
  exit 1
fi

read -r w h colours < <("$probe" "$out/out.png")
echo "ui_showcase: screenshot ${w}x${h}, $colours colours"
if [ "${colours:-0}" -lt 200 ]; then
  echo "ui_showcase: FAILED the screenshot is (nearly) a flat colour: $colours colours"
  exit 1
fi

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
