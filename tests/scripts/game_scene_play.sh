#!/usr/bin/env bash
# Plays the battle scene with the real X mouse (through the window system, SDL and the input
# snapshot): a click moves a deck card into the hand, a click on the start button starts the
# battle, and a drag takes the hand card onto a cell. The battle script
# examples/locate_first_play.json, "locate" entries only (no input of its own), makes the game log
# where those things are; its battle log then says,
# from the game's own bookkeeping, which cell the ally stands on and what the bread did.
# Arguments: the breadfront executable, the build directory. Exit 77 (skip) only without an X server.
set -uo pipefail
name=game_scene_play
game="$1"
build="$2"
. "$(dirname "$0")/lib/screenshot.sh"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
bf_need_x
bf_ignore_driver_leaks
bf_need_xdotool

locate="$(cd "$(dirname "$0")/../.." && pwd)/examples/locate_first_play.json"

cat >"$out/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
game="$1"; log="$2"; script="$3"; battle="$4"
"$game" --scene GameScene --script "$script" --log "$battle" >"$log" 2>&1 &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
if [ -z "$wid" ]; then echo "no window appeared"; kill "$pid" 2>/dev/null; exit 1; fi
wait_for() { for _ in $(seq 1 200); do grep -q "BattleScript: $1" "$log" && return 0; sleep 0.2; done; return 1; }
point() { grep "BattleScript: $1 at" "$log" | tail -1 | awk '{print $(NF-1), $NF}'; }
click() { xdotool mousemove --window "$wid" "$1" "$2"; sleep 0.3; xdotool mousedown 1; sleep 0.12; xdotool mouseup 1; }
wait_for "start button at" || { kill "$pid"; exit 1; }
read -r dx dy < <(point "deck card Baker_A1")
read -r sx sy < <(point "start button")
click "$dx" "$dy"; sleep 0.8
click "$sx" "$sy"
wait_for "cell 2 5 at" || { kill "$pid"; exit 1; }
read -r hx hy < <(point "hand card Baker_A1")
read -r cx cy < <(point "cell 2 5")
xdotool mousemove --window "$wid" "$hx" "$hy"; sleep 0.3
xdotool mousedown 1; sleep 0.2
for i in $(seq 1 20); do
  xdotool mousemove --window "$wid" $((hx + (cx - hx) * i / 20)) $((hy + (cy - hy) * i / 20)); sleep 0.05
done
sleep 0.4
xdotool mouseup 1
wait_for "placed" || true
sleep 1.2
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
DRIVE
chmod +x "$out/drive.sh"

xvfb-run -a -s "-screen 0 1280x720x24" "$out/drive.sh" "$game" "$out/log.txt" "$locate" "$out/battle.json"
log="$out/log.txt"
fail() { echo "$name: FAILED $1"; cat "$log"; [ -f "$out/battle.json" ] && cat "$out/battle.json"; exit 1; }
grep -q "\[error\]" "$log" && fail "errors were logged"
[ -f "$out/battle.json" ] || fail "no battle log was written"
grep -q "BattleScript: placed Baker_A1 on cell 2 5 for 50, bread 150 -> 100" "$log" || fail "the game does not report Baker_A1 placed on cell (2, 5) for 50"
python3 - "$out/battle.json" <<'PY' || fail "the battle log disagrees"
import json, sys
log = json.load(open(sys.argv[1]))
placed = [e for e in log["events"] if e["type"] == "placed"]
assert len(placed) == 1, placed
p = placed[0]
assert (p["card"], p["row"], p["col"]) == ("Baker_A1", 2, 5), p
before = [s["bread"] for s in log["samples"] if s["t"] <= p["t"]][-1]
spends = [e for e in log["events"] if e["type"] == "spend" and e["counter"] == "bread"]
assert len(spends) == 1 and spends[0]["amount"] == p["price"] == 50, spends
assert spends[0]["total"] == before - p["price"], (before, spends)
print(f"placed {p['card']} on ({p['row']}, {p['col']}) for {p['price']}: bread {before} -> {spends[0]['total']}")
PY
echo "$name: ok"
