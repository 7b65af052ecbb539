#!/usr/bin/env bash
# F11 and Alt+Enter toggle desktop fullscreen and Enter alone does not: real key presses through the
# window system and SDL. Arguments: the breadfront executable, the build
# directory. Exit 77 (skip) only without an X server.
set -uo pipefail
name=fullscreen_toggle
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
"$game" --scene Placeholder --frames 100000 >"$log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT
wid=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
[ -n "$wid" ] || { echo "no window appeared"; exit 1; }
# The window is mapped before the game has drawn its first frame; under a sanitizer on a busy
# machine a key sent in that gap is lost, so wait for the game to say it is running.
for _ in $(seq 1 300); do grep -q 'first frame' "$log" && break; sleep 0.2; done
# A bare virtual X server has no window manager to resize a fullscreen window, so the check reads
# the window system's answer as the game logs it after each key.
wait_log() {  # expected count of "fullscreen on" and "fullscreen off" lines
  for _ in $(seq 1 50); do
    [ "$(grep -c 'Window: fullscreen on' "$log")" -eq "$1" ] && [ "$(grep -c 'Window: fullscreen off' "$log")" -eq "$2" ] && return 0
    sleep 0.2
  done
  echo "after the keys: $(grep -c 'fullscreen on' "$log") on, $(grep -c 'fullscreen off' "$log") off; expected $1 and $2"
  return 1
}
# Real key events (XTEST) go to the focused window; there is no window manager to give it focus.
xdotool mousemove --window "$wid" 20 20
xdotool windowfocus --sync "$wid" 2>/dev/null
xdotool key F11
wait_log 1 0 || exit 1
xdotool key alt+Return
wait_log 1 1 || exit 1
xdotool key alt+Return
wait_log 2 1 || exit 1
xdotool key Return
sleep 0.5
wait_log 2 1 || exit 1
echo "F11 on, Alt+Enter off, Alt+Enter on; Enter alone nothing"
DRIVE
if ! timeout 120 xvfb-run -a -s "-screen 0 1600x900x24" bash "$out/drive.sh" "$game" "$out/log.txt" >"$out/drive.txt" 2>&1; then
  echo "$name: FAILED"
  cat "$out/drive.txt"
  cat "$out/log.txt"
  exit 1
fi
cat "$out/drive.txt"
echo "$name: ok"
