#!/usr/bin/env bash
# Plays a card with the real X mouse (through the window system, SDL and the input snapshot) in the
# CardShowcase scene: a click moves a deck card into the hand, a click on the start button starts
# the battle, and a drag takes the hand card onto a cell. Checks from the game's own log that an
# ally stands on that cell (and on no other) and that the bread fell by the card's price.
# Arguments: the breadfront executable, the build directory. Exit 77 (skip) only without an X server.
set -uo pipefail
name=card_showcase_drag
game="$1"
build="$2"
. "$(dirname "$0")/lib/screenshot.sh"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
bf_need_x
bf_ignore_driver_leaks
if ! command -v xdotool >/dev/null; then
  echo "$name: FAILED xdotool is missing (tools/setup.sh installs it)"
  exit 1
fi

cat >"$out/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
game="$1"; log="$2"
"$game" --scene CardShowcase --frames 100000 >"$log" 2>&1 &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
if [ -z "$wid" ]; then echo "no window appeared"; kill "$pid" 2>/dev/null; exit 1; fi
# The scene logs where to tap, in window pixels from the top-left, once its layout is placed.
wait_for() { for _ in $(seq 1 150); do grep -q "CardShowcase: $1" "$log" && return 0; sleep 0.2; done; return 1; }
point() { grep "CardShowcase: $1 at" "$log" | tail -1 | awk '{print $(NF-1), $NF}'; }
click() { xdotool mousemove --window "$wid" "$1" "$2"; sleep 0.3; xdotool mousedown 1; sleep 0.12; xdotool mouseup 1; }
wait_for "start button at" || { kill "$pid"; exit 1; }
read -r dx dy < <(point "deck card")
read -r sx sy < <(point "start button")
click "$dx" "$dy"; sleep 0.6
click "$sx" "$sy"
wait_for "cell at" || { kill "$pid"; exit 1; }
read -r hx hy < <(point "hand card")
read -r cx cy < <(point "cell")
xdotool mousemove --window "$wid" "$hx" "$hy"; sleep 0.3
xdotool mousedown 1; sleep 0.2
for i in $(seq 1 20); do
  xdotool mousemove --window "$wid" $((hx + (cx - hx) * i / 20)) $((hy + (cy - hy) * i / 20)); sleep 0.05
done
sleep 0.4
xdotool mouseup 1
wait_for "ally on cell" || true
sleep 0.3
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
DRIVE
chmod +x "$out/drive.sh"

xvfb-run -a -s "-screen 0 1280x720x24" "$out/drive.sh" "$game" "$out/log.txt"
log="$out/log.txt"
fail() { echo "$name: FAILED $1"; cat "$log"; exit 1; }
grep -q "\[error\]" "$log" && fail "errors were logged"
start=$(grep "CardShowcase: bread " "$log" | head -1 | awk '{print $NF}')
played=$(grep "CardShowcase: played " "$log" | head -1)
[ -n "$played" ] || fail "no card was played"
price=$(echo "$played" | awk '{print $(NF-2)}' | tr -d ',')
left=$(echo "$played" | awk '{print $NF}')
[ "$left" -eq $((start - price)) ] || fail "bread $start - price $price should leave $((start - price)), the game says $left"
grep -q "CardShowcase: ally on cell 2 5" "$log" || fail "no ally stands on cell (2, 5)"
[ "$(grep -c 'CardShowcase: ally on cell' "$log")" -eq 1 ] || fail "more than one cell holds an ally"
echo "$name: ok ($played)"
