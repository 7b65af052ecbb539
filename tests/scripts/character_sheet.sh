#!/usr/bin/env bash
# Opens CharacterSheet under a virtual X server: at 1280x720 every shipped character is drawn in
# its own colours, the picture is not flat and it moves between two moments (a sheet of frozen
# first poses looks fine in one picture but shows nothing of the animations). Then the window is
# resized to a phone's 844x390 and the sheet must lay itself out again, in pages. The silhouette
# sheet shows the same characters in ink only. Arguments: the
# breadfront executable, the build directory. Exit 77 (skip) only without an X server.
set -uo pipefail
name=character_sheet
game="$1"
build="$2"
. "$(dirname "$0")/lib/screenshot.sh"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
bf_need_x
bf_ignore_driver_leaks
failures=0

# On the fixed step the two moments are 0.75 s of animation apart whatever the machine's load (on
# the wall clock a loaded machine gave two identical pictures once).
BF_SCREENSHOT_ARGS=--fixed-step bf_screenshot CharacterSheet 30 1280x720 "$out/a.png" "$out/log_a.txt"
BF_SCREENSHOT_ARGS=--fixed-step bf_screenshot CharacterSheet 75 1280x720 "$out/b.png" "$out/log_b.txt"
bf_measure "$out/b.png" 200
# Signature colours of the first page (rows sort by file name: baker, bard, buff dog, Cheems): the
# baker's shirt, the bard's jacket, the buff dog's dark tan, Cheems' tan.
for colour in "#EF8354 baker" "#7E57C2 bard" "#C8914F buffdoge" "#E0B97A cheems"; do
  set -- $colour
  if ! "$probe" "$out/b.png" --any 0 0 "$w" "$h" "$1" 6 >/dev/null; then
    echo "$name: FAILED no $2 colour $1 anywhere on the sheet"
    failures=$((failures + 1))
  fi
done
if cmp -s "$out/a.png" "$out/b.png"; then
  echo "$name: FAILED frames 30 and 75 are the same picture: nothing is animating"
  failures=$((failures + 1))
fi
rows=$(grep -c "CharacterSheet: .* 个角色" "$out/log_b.txt")
[ "$rows" -ge 1 ] || { echo "$name: FAILED the sheet never reported its layout"; cat "$out/log_b.txt"; exit 1; }

# The silhouette sheet: the same characters in flat ink, none of their own colours left.
bf_screenshot CharacterSheetSilhouette 30 1280x720 "$out/s.png" "$out/log_s.txt"
read -r sw sh scolours < <("$probe" "$out/s.png")
for colour in "#EF8354 baker" "#7E57C2 bard" "#43A047 lobber"; do
  set -- $colour
  if "$probe" "$out/s.png" --any 0 0 "$sw" "$sh" "$1" 6 >/dev/null; then
    echo "$name: FAILED the silhouette sheet still shows the $2 colour $1"
    failures=$((failures + 1))
  fi
done
[ "${scolours:-0}" -ge 50 ] || { echo "$name: FAILED the silhouette sheet is flat ($scolours colours)"; failures=$((failures + 1)); }

# The phone: a bare X server has no window manager, so xdotool resizes the window directly.
bf_need_xdotool
cat >"$out/phone.sh" <<'DRIVE'
#!/usr/bin/env bash
game="$1"; png="$2"; log="$3"
"$game" --scene CharacterSheet --frames 240 --screenshot "$png" >"$log" 2>&1 &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
[ -n "$wid" ] || { echo "no window appeared"; kill $pid; exit 1; }
xdotool windowsize "$wid" 844 390
wait $pid
DRIVE
if ! timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" bash "$out/phone.sh" "$game" "$out/phone.png" "$out/log_p.txt" \
    >"$out/drive.txt" 2>&1; then
  echo "$name: FAILED the phone run"; cat "$out/drive.txt" "$out/log_p.txt"; exit 1
fi
read -r pw ph pcolours < <("$probe" "$out/phone.png")
echo "$name: phone screenshot ${pw}x${ph}, $pcolours colours"
if [ "$pw" != 844 ] || [ "$ph" != 390 ]; then
  echo "$name: FAILED the window did not take the phone size"; failures=$((failures + 1))
fi
if ! grep -q "CharacterSheet: 屏幕变为 844x390" "$out/log_p.txt" || [ "$(grep -c 'CharacterSheet: .* 个角色' "$out/log_p.txt")" -lt 2 ]; then
  echo "$name: FAILED the sheet was not laid out again for the phone screen:"; cat "$out/log_p.txt"
  failures=$((failures + 1))
fi
if ! "$probe" "$out/phone.png" --any 0 0 "$pw" "$ph" "#EF8354" 6 >/dev/null || [ "${pcolours:-0}" -lt 200 ]; then
  echo "$name: FAILED the phone sheet does not show the first row's character"; failures=$((failures + 1))
fi
if grep -q "\[error\]" "$out/log_p.txt"; then
  echo "$name: errors were logged on the phone:"; cat "$out/log_p.txt"; failures=$((failures + 1))
fi
[ $failures -eq 0 ] || exit 1
echo "$name: ok"
