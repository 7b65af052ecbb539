#!/usr/bin/env bash
# Under a virtual X server with real X input: from the title screen into a battle, a deck card
# into the hand, the start, a drag onto cell (2, 5), the F key for double speed; then the game is
# quit mid-battle (SIGTERM, which SDL turns into a quit). Started again, the title screen offers
# "继续战斗"; a click on it resumes the battle, and the game reports the board at the hand-over
# equal to the record it wrote on quitting (same frame count, allies, enemies and digest). The
# positions of the card, the button and the cell come from a first run whose battle script only
# locates them. Each run keeps its preferences and record in a folder of its own (XDG_DATA_HOME).
# With BREADFRONT_SHOTS=DIR the moments are kept there as PNGs (battle at 1x and 2x, the title
# offering to continue, the resumed battle).
# Arguments: the breadfront executable, the build directory. Exit 77 (skip) only without an X server.
set -uo pipefail
name=battle_resume
game="$1"
build="$2"
. "$(dirname "$0")/lib/screenshot.sh"
out="$(mktemp -d)"
trap '[ -n "${BREADFRONT_KEEP_LOG:-}" ] && cat "$out"/log*.txt >"$BREADFRONT_KEEP_LOG"; rm -rf "$out"' EXIT
bf_need_x
bf_ignore_driver_leaks
bf_need_xdotool
export XDG_DATA_HOME="$out/data"
folder="$XDG_DATA_HOME/breadfront/breadfront"
mkdir -p "$folder" "$out/shots1" "$out/shots2"
echo '{"StatementShowed": 1}' >"$folder/prefs.json"
locate="$(cd "$(dirname "$0")/../.." && pwd)/examples/locate_first_play.json"

cat >"$out/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
game="$1"; out="$2"; locate="$3"
start_game() {  # log file, arguments...
  local log="$1"; shift
  "$game" "$@" >"$log" 2>&1 &
  pid=$!
  wid=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
  if [ -z "$wid" ]; then echo "no window appeared"; kill "$pid" 2>/dev/null; exit 1; fi
  eval "$(xdotool getwindowgeometry --shell "$wid")"
}
wait_log() { for _ in $(seq 1 200); do grep -q "$2" "$1" && return 0; sleep 0.2; done; echo "never logged: $2"; return 1; }
point() { grep "BattleScript: $2 at" "$1" | tail -1 | awk '{print $(NF-1), $NF}'; }
to_x() { awk -v w="$WIDTH" -v h="$HEIGHT" -v x="$1" 'BEGIN { printf "%d", w / 2 + x * h / 1080 }'; }
to_y() { awk -v h="$HEIGHT" -v y="$1" 'BEGIN { printf "%d", h / 2 - y * h / 1080 }'; }
click_at() { xdotool mousemove --window "$wid" "$1" "$2"; sleep 0.3; xdotool mousedown 1; sleep 0.12; xdotool mouseup 1; }
shot() { kill -USR1 "$pid"; sleep 0.4; }
stop() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }

# 0: where things are (the same window size gives the same layout).
# The card is found in the deck, pressed into the hand, the battle started, and the hand card and
# the cell are found again once the camera stands over the battle.
start_game "$out/log0.txt" --scene GameScene --script "$locate" --log "$out/locate.json"
wait_log "$out/log0.txt" "BattleScript: start button at" || { stop; exit 1; }
read -r dx dy < <(point "$out/log0.txt" "deck card Baker_A1")
read -r sx sy < <(point "$out/log0.txt" "start button")
click_at "$dx" "$dy"; sleep 0.8
click_at "$sx" "$sy"
wait_log "$out/log0.txt" "BattleScript: cell 2 5 at" || { stop; exit 1; }
read -r hx hy < <(point "$out/log0.txt" "hand card Baker_A1")
read -r cx cy < <(point "$out/log0.txt" "cell 2 5")
stop
[ -n "${hx:-}" ] && [ -n "${cx:-}" ] || { echo "the hand card or the cell was not located"; exit 1; }

# 1: play from the title screen, then quit mid-battle.
log="$out/log1.txt"
start_game "$log" --scene HomeScene --frames 100000 --shot-dir "$out/shots1"
wait_log "$log" "标题画面就绪" || { stop; exit 1; }
sleep 1.2
click_at "$(to_x 0)" "$(to_y -400)"
wait_log "$log" "已切换到场景 GameScene" || { stop; exit 1; }
sleep 1.5
click_at "$dx" "$dy"; sleep 0.8
# The camera pans to the battle (game time: slower on a loaded machine) before the cells stand
# where the first run found them.
click_at "$sx" "$sy"; sleep 8
xdotool mousemove --window "$wid" "$hx" "$hy"; sleep 0.3
xdotool mousedown 1; sleep 0.2
for i in $(seq 1 20); do
  xdotool mousemove --window "$wid" $((hx + (cx - hx) * i / 20)) $((hy + (cy - hy) * i / 20)); sleep 0.05
done
sleep 0.4
xdotool mouseup 1
sleep 4
shot                               # 1: the battle at 1x
xdotool key --window "$wid" f
wait_log "$log" "战斗速度 2×" || { stop; exit 1; }
sleep 4
shot                               # 2: the battle at 2x
# Written every few seconds while the battle runs, before any quit.
for _ in $(seq 1 150); do [ -f "$XDG_DATA_HOME/breadfront/breadfront/battle_record.json" ] && break; sleep 0.2; done
[ -f "$XDG_DATA_HOME/breadfront/breadfront/battle_record.json" ] && touch "$out/periodic"
stop                               # the player closes the game
# 2: start again and continue.
log="$out/log2.txt"
start_game "$log" --scene HomeScene --frames 100000 --shot-dir "$out/shots2"
wait_log "$log" "标题画面就绪" || { stop; exit 1; }
sleep 1.5
shot                               # 3: the title offering to continue
click_at "$(to_x 0)" "$(to_y -255)"
wait_log "$log" "BattleRecorder: 已继续战斗" || { stop; exit 1; }
sleep 2
shot                               # 4: the resumed battle
stop
exit 0
DRIVE
chmod +x "$out/drive.sh"

xvfb-run -a -s "-screen 0 1280x720x24" "$out/drive.sh" "$game" "$out" "$locate"
if [ -n "${BREADFRONT_SHOTS:-}" ]; then
  mkdir -p "$BREADFRONT_SHOTS"
  for f in "$out"/shots1/*.png; do [ -f "$f" ] && cp "$f" "$BREADFRONT_SHOTS/first-$(basename "$f")"; done
  for f in "$out"/shots2/*.png; do [ -f "$f" ] && cp "$f" "$BREADFRONT_SHOTS/again-$(basename "$f")"; done
fi
fail() {
  echo "$name: FAILED $1"
  for f in "$out"/log*.txt; do echo "--- $f"; cat "$f"; done
  exit 1
}
for f in "$out"/log1.txt "$out"/log2.txt; do
  [ -f "$f" ] || fail "the game did not run ($f)"
  grep -q "\[error\]" "$f" && fail "errors were logged"
done
[ -f "$out/periodic" ] || fail "no record was written while the battle ran"
quit=$(grep "战斗记录已保存 (quit)" "$out/log1.txt" | tail -1)
[ -n "$quit" ] || fail "quitting mid-battle wrote no record"
echo "$quit" | grep -q "友方 1，" || fail "the ally was not on the board when the game quit: $quit"
grep -q "可以继续上次的战斗" "$out/log2.txt" || fail "the title screen did not offer to continue"
resumed=$(grep "已继续战斗" "$out/log2.txt" | tail -1)
[ -n "$resumed" ] || fail "the battle was not resumed with the board of the record: $(grep BattleRecorder "$out/log2.txt")"
# The same frame count, allies, enemies and digest as when the game was quit.
want=$(echo "$quit" | sed -E 's/.*：([0-9]+) 帧，(.*)$/\1 \2/')
got=$(echo "$resumed" | sed -E 's/.*第 ([0-9]+) 帧，棋盘与记录一致：(.*)$/\1 \2/')
[ "$want" = "$got" ] || fail "quit with [$want], resumed with [$got]"
[ "$(find "$out"/shots1 "$out"/shots2 -name 'shot-*.png' | wc -l)" -ge 4 ] || fail "the screenshots were not written"
echo "$name: ok ($got)"
