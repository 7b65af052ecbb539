#!/usr/bin/env bash
# Opens the title screen in a window under a virtual X server on a first run (its own empty
# preference folder), accepts the statement and presses the start button twice with real X
# pointer events, and checks from the game's log that the statement was shown once, that the
# scene service faded into the battle exactly once, and that the accepted statement was stored.
# Arguments: the breadfront executable, the build directory. Exit 77 (skip) only without an X server.
set -uo pipefail
name=home_scene_click
game="$1"
build="$2"
. "$(dirname "$0")/lib/screenshot.sh"
out="$(mktemp -d)"
trap '[ -n "${BREADFRONT_KEEP_LOG:-}" ] && cp "$out/log.txt" "$BREADFRONT_KEEP_LOG"; rm -rf "$out"' EXIT
bf_need_x
bf_ignore_driver_leaks
bf_need_xdotool
# The game keeps its preferences under XDG_DATA_HOME: a folder of our own is a first run, and the
# player's own settings are never touched.
export XDG_DATA_HOME="$out/data"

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
click() { xdotool mousemove --window "$wid" "$(to_x "$1")" "$(to_y "$2")"; sleep 0.2; xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; }
for _ in $(seq 1 150); do grep -q "首次运行，显示游戏声明" "$log" && break; sleep 0.2; done
sleep 0.5
click 230 -260   # "同意"
for _ in $(seq 1 50); do grep -q "标题画面就绪" "$log" && break; sleep 0.2; done
sleep 1
xdotool mousemove --window "$wid" "$(to_x -100)" "$(to_y -400)"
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
fail() {
  echo "home_scene_click: FAILED $1:"
  cat "$out/log.txt"
  exit 1
}
[ "$(grep -c "首次运行，显示游戏声明" "$out/log.txt")" -eq 1 ] || fail "the first-run statement was not shown once"
[ "$(grep -c "标题画面就绪" "$out/log.txt")" -eq 1 ] || fail "the title screen did not start once after the statement"
changes=$(grep -c "已切换到场景 GameScene" "$out/log.txt")
[ "$changes" -eq 1 ] || fail "expected one change into GameScene in the log, found $changes"
grep -q "Failed to load scene" "$out/log.txt" && fail "a scene load failed"
prefs="$XDG_DATA_HOME/breadfront/breadfront/prefs.json"
grep -q '"StatementShowed": 1' "$prefs" 2>/dev/null || fail "the accepted statement is not in $prefs"
echo "home_scene_click: ok"
