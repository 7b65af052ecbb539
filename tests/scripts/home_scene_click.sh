#!/usr/bin/env bash
# Opens the title screen in a window under a virtual X server, presses its start button twice with
# real X pointer events, and checks from the game's log that the scene service faded into the
# battle exactly once. Arguments: the breadfront executable, the build directory.
# Exit 77 (skip) only without an X server.
set -uo pipefail
name=home_scene_click
game="$1"
build="$2"
. "$(dirname "$0")/lib/screenshot.sh"
out="$(mktemp -d)"
trap '[ -n "${BREADFRONT_KEEP_LOG:-}" ] && cp "$out/log.txt" "$BREADFRONT_KEEP_LOG"; rm -rf "$out"' EXIT
bf_need_x
bf_ignore_driver_leaks
if ! command -v xdotool >/dev/null; then
  echo "home_scene_click: FAILED xdotool is missing (tools/setup.sh installs it)"
  exit 1
fi

cat >"$out/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
game="$1"; log="$2"
"$game" --scene HomeScene --frames 100000 >"$log" 2>&1 &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
if [ -z "$wid" ]; then echo "no window appeared"; kill "$pid" 2>/dev/null; exit 1; fi
eval "$(xdotool getwindowgeometry --shell "$wid")"
# The canvas matches the height: reference 1080 px high, centre origin, y up.
to_x() { awk -v w="$WIDTH" -v h="$HEIGHT" -v x="$1" 'BEGIN { printf "%d", w / 2 + x * h / 1080 }'; }
to_y() { awk -v h="$HEIGHT" -v y="$1" 'BEGIN { printf "%d", h / 2 - y * h / 1080 }'; }
for _ in $(seq 1 150); do grep -q "HomeScene: scene built" "$log" && break; sleep 0.2; done
sleep 0.5
xdotool mousemove --window "$wid" "$(to_x -150)" "$(to_y -260)"
sleep 0.3
# A double click: the second press must not start a second change.
xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.15
xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
for _ in $(seq 1 150); do grep -q "已切换到场景 GameScene" "$log" && break; sleep 0.2; done
sleep 1
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
DRIVE
chmod +x "$out/drive.sh"

xvfb-run -a -s "-screen 0 1920x1080x24" "$out/drive.sh" "$game" "$out/log.txt"
changes=$(grep -c "已切换到场景 GameScene" "$out/log.txt")
if [ "$changes" -ne 1 ]; then
  echo "home_scene_click: FAILED expected one change into GameScene in the log, found $changes:"
  cat "$out/log.txt"
  exit 1
fi
if grep -q "Failed to load scene" "$out/log.txt"; then
  echo "home_scene_click: FAILED a scene load failed:"
  cat "$out/log.txt"
  exit 1
fi
echo "home_scene_click: ok"
