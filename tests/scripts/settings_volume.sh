#!/usr/bin/env bash
# Under a virtual X server with real X pointer events: from the title screen into a battle, open
# the settings with their menu button, set the music volume on its slider, close, open and close
# them again with Esc, quit; then start
# the game again and check that the stored preferences still hold the new volume and the statement
# is not shown a second time. Each run keeps its preferences in a folder of its own
# (XDG_DATA_HOME), so the player's settings are never touched. With BREADFRONT_SHOTS=DIR the
# moments along the way are kept there as PNGs (title, zoom halfway, settings open).
# Arguments: the breadfront executable, the build directory. Exit 77 (skip) only without an X server.
set -uo pipefail
name=settings_volume
game="$1"
build="$2"
. "$(dirname "$0")/lib/screenshot.sh"
out="$(mktemp -d)"
trap '[ -n "${BREADFRONT_KEEP_LOG:-}" ] && cat "$out"/log*.txt >"$BREADFRONT_KEEP_LOG"; rm -rf "$out"' EXIT
bf_need_x
bf_ignore_driver_leaks
bf_need_xdotool
export XDG_DATA_HOME="$out/data"
prefs="$XDG_DATA_HOME/breadfront/breadfront/prefs.json"
mkdir -p "$(dirname "$prefs")" "$out/shots"
# Accepted in an earlier run.
echo '{"StatementShowed": 1}' >"$prefs"

cat >"$out/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
game="$1"; log="$2"; shots="$3"
"$game" --scene HomeScene --frames 100000 --shot-dir "$shots" >"$log" 2>&1 &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
if [ -z "$wid" ]; then echo "no window appeared"; kill "$pid" 2>/dev/null; exit 1; fi
eval "$(xdotool getwindowgeometry --shell "$wid")"
# The canvas matches the height: reference 1080 px high, y up; x from the centre, or from the
# right edge for the menu button.
to_x() { awk -v w="$WIDTH" -v h="$HEIGHT" -v x="$1" 'BEGIN { printf "%d", w / 2 + x * h / 1080 }'; }
to_y() { awk -v h="$HEIGHT" -v y="$1" 'BEGIN { printf "%d", h / 2 - y * h / 1080 }'; }
click_at() { xdotool mousemove --window "$wid" "$1" "$2"; sleep 0.25; xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; }
click() { click_at "$(to_x "$1")" "$(to_y "$2")"; }
shot() { kill -USR1 "$pid"; sleep 0.3; }
wait_log() { for _ in $(seq 1 150); do grep -q "$1" "$log" && return 0; sleep 0.2; done; echo "never logged: $1"; return 1; }
wait_log "标题画面就绪" || { kill "$pid"; exit 1; }
sleep 1.2
shot                     # 1: the title screen
click 0 -400             # start
sleep 0.65
shot                     # 2: the dive into the door, about halfway
wait_log "已切换到场景 GameScene" || { kill "$pid"; exit 1; }
sleep 1.5
gear_x=$(awk -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN { printf "%d", w - 90 * h / 1080 }')
gear_y=$(awk -v h="$HEIGHT" 'BEGIN { printf "%d", 90 * h / 1080 }')
click_at "$gear_x" "$gear_y"
sleep 0.8
# The music slider runs from x -100 to 320 at y 100 of the panel: a quarter along.
click 5 100
sleep 0.4
shot                     # 3: the settings open, the volume set
click 0 -390             # "继续游戏"
sleep 0.8
# The desktop habit: Esc opens the settings, and Esc closes them again.
xdotool key --window "$wid" Escape
sleep 0.8
xdotool key --window "$wid" Escape
sleep 0.8
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
DRIVE
chmod +x "$out/drive.sh"
fail() {
  echo "$name: FAILED $1:"
  cat "$out"/log*.txt
  [ -f "$prefs" ] && cat "$prefs"
  exit 1
}

xvfb-run -a -s "-screen 0 1920x1080x24" "$out/drive.sh" "$game" "$out/log1.txt" "$out/shots" || fail "the first run could not be driven"
grep -q "已切换到场景 GameScene" "$out/log1.txt" || fail "the start button did not lead into the battle"
opened=$(grep -c "设置已打开" "$out/log1.txt")
closed=$(grep -c "设置已关闭" "$out/log1.txt")
[ "$opened" -eq 2 ] && [ "$closed" -eq 2 ] ||
  fail "expected the settings opened and closed twice (button, then Esc), saw $opened and $closed"
[ -f "$prefs" ] || fail "no preferences were stored"
volume() { sed -n 's/.*"MusicVolume": *\([-0-9.e]*\).*/\1/p' "$prefs"; }
v1=$(volume)
awk -v v="$v1" 'BEGIN { exit !(v > 0.1 && v < 0.45) }' || fail "the stored music volume is '$v1', not about a quarter"

# The next start: the title screen reads the stored file and keeps it.
xvfb-run -a -s "-screen 0 1280x720x24" "$game" --scene HomeScene --frames 90 >"$out/log2.txt" 2>&1 ||
  fail "the second start failed"
grep -q "首次运行" "$out/log2.txt" && fail "the statement was shown again after it had been accepted"
grep -q "preferences file" "$out/log2.txt" && fail "the stored preferences could not be read on the second start"
v2=$(volume)
[ "$v2" = "$v1" ] || fail "the music volume changed from $v1 to $v2 over a restart"
if [ -n "${BREADFRONT_SHOTS:-}" ]; then
  mkdir -p "$BREADFRONT_SHOTS"
  cp "$out"/shots/*.png "$BREADFRONT_SHOTS"/ 2>/dev/null
fi
echo "$name: ok (music volume $v1 stored and kept over a restart)"
