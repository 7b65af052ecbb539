#!/usr/bin/env bash
# Clicks the UiShowcase buttons with real X pointer events (through the window system, SDL and the
# input snapshot) and checks that each click reached its button: "UiShowcase: button clicked".
# Arguments: the breadfront executable, the build directory. Exit 77 (skip) only without an X server.
set -uo pipefail
name=ui_showcase_click
game="$1"
build="$2"
# shellcheck source=lib/screenshot.sh
. "$(dirname "$0")/lib/screenshot.sh"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
bf_need_x
bf_ignore_driver_leaks
bf_need_xdotool

cat >"$out/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
game="$1"; log="$2"
"$game" --scene UiShowcase --frames 100000 >"$log" 2>&1 &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
if [ -z "$wid" ]; then echo "no window appeared"; kill "$pid" 2>/dev/null; exit 1; fi
eval "$(xdotool getwindowgeometry --shell "$wid")"
# Reference layout 1920x1080, centre origin, y up; the window shows it scaled to fit.
to_x() { awk -v w="$WIDTH" -v h="$HEIGHT" -v x="$1" 'BEGIN { s = h / 1080; if (w / 1920 < s) s = w / 1920; printf "%d", w / 2 + x * s }'; }
to_y() { awk -v w="$WIDTH" -v h="$HEIGHT" -v y="$1" 'BEGIN { s = h / 1080; if (w / 1920 < s) s = w / 1920; printf "%d", h / 2 - y * s }'; }
click() {  # reference x, y
  xdotool mousemove --window "$wid" "$(to_x "$1")" "$(to_y "$2")"
  sleep 0.3
  xdotool mousedown 1; sleep 0.15; xdotool mouseup 1
  sleep 0.3
}
wait_clicks() {  # count: slow (sanitizer) builds may take a while per frame
  for _ in $(seq 1 100); do
    [ "$(grep -c 'UiShowcase: button clicked' "$log")" -ge "$1" ] && return 0
    sleep 0.2
  done
  return 1
}
# Clicks sent before the scene exists would land on an empty screen.
for _ in $(seq 1 150); do grep -q "UiShowcase: scene built" "$log" && break; sleep 0.2; done
sleep 0.5
click -800 150   # start button (left part, away from its caption)
wait_clicks 1
click -800 10    # settings button
wait_clicks 2
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
DRIVE
chmod +x "$out/drive.sh"

xvfb-run -a -s "-screen 0 1920x1080x24" "$out/drive.sh" "$game" "$out/log.txt"
clicks=$(grep -c "UiShowcase: button clicked" "$out/log.txt")
if [ "$clicks" -ne 2 ]; then
  echo "ui_showcase_click: FAILED expected 2 button clicks in the log, found $clicks:"
  cat "$out/log.txt"
  exit 1
fi
echo "ui_showcase_click: ok ($clicks clicks)"
