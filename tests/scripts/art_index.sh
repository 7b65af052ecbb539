#!/usr/bin/env bash
# The sprite index writer: names from file stems, pivots and nine-slice borders from the SVG root,
# defaults and a warning for malformed attributes. Arguments: breadfront, build directory (unused).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
writer="$here/../../tools/art/WriteSpriteIndex.cmake"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
printf '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" data-pivot="0.5 0" data-border="3 4 5 6"/>\n' >"$tmp/hero.svg"
printf '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>\n' >"$tmp/plain.svg"
printf '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" data-pivot="left" data-border="1 2"/>\n' >"$tmp/odd.svg"
cmake -DOUT="$tmp/out/sprites.json" "-DSVGS=$tmp/hero.svg|$tmp/plain.svg|$tmp/odd.svg" -DPPU=200 -DZOOM=2 \
  -P "$writer" 2>"$tmp/warnings.txt"
out="$tmp/out/sprites.json"
fail=0
expect() {
  if ! grep -qF -- "$1" "$out"; then echo "art_index: missing: $1"; fail=1; fi
}
expect '{"name": "hero", "file": "hero.png", "pivot": [0.5, 0], "ppu": 200, "border": [6, 8, 10, 12]}'
expect '{"name": "plain", "file": "plain.png", "pivot": [0.5, 0.5], "ppu": 200}'
expect '{"name": "odd", "file": "odd.png", "pivot": [0.5, 0.5], "ppu": 200}'
grep -q "data-pivot must be two numbers" "$tmp/warnings.txt" || { echo "art_index: no pivot warning"; fail=1; }
grep -q "data-border must be four whole numbers" "$tmp/warnings.txt" || { echo "art_index: no border warning"; fail=1; }
if [ $fail -ne 0 ]; then cat "$out"; exit 1; fi
echo "art_index: ok"
