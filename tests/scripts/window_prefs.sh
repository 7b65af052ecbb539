#!/usr/bin/env bash
# The desktop window opens as it was left: a real resize and F11 through the window system are
# stored in the preferences, and the next start opens fullscreen and comes back to the stored size
# when F11 leaves it. A broken stored size gives the default window with a warning naming the key.
# Each run keeps its preferences in a folder of its own (XDG_DATA_HOME).
# Arguments: the breadfront executable, the build directory. Exit 77 (skip) only without an X server.
set -uo pipefail
name=window_prefs
game="$1"
build="$2"
# shellcheck source=lib/screenshot.sh
. "$(dirname "$0")/lib/screenshot.sh"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
bf_need_x
bf_ignore_driver_leaks
bf_need_xdotool
export XDG_DATA_HOME="$out/data"
prefs="$XDG_DATA_HOME/breadfront/breadfront/prefs.json"
mkdir -p "$(dirname "$prefs")"
echo '{"StatementShowed": 1}' >"$prefs"

cat >"$out/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
game="$1"; out="$2"; prefs="$3"
start() {  # log file; sets pid and wid
  "$game" --scene Placeholder --frames 100000 >"$1" 2>&1 &
  pid=$!
  wid=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
  [ -n "$wid" ] || { echo "no window appeared"; return 1; }
  for _ in $(seq 1 300); do grep -q 'first frame' "$1" && break; sleep 0.2; done
  xdotool mousemove --window "$wid" 20 20
  xdotool windowfocus --sync "$wid" 2>/dev/null
}
stop() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
wait_for() {  # file pattern
  for _ in $(seq 1 50); do grep -q "$2" "$1" && return 0; sleep 0.2; done
  echo "never seen in $1: $2"; return 1
}
start "$out/log1.txt" || exit 1
xdotool windowsize "$wid" 1000 600
wait_for "$prefs" '"WindowHeight": *600' || { cat "$prefs"; stop; exit 1; }
xdotool key F11
wait_for "$out/log1.txt" 'Window: fullscreen on' || { stop; exit 1; }
wait_for "$prefs" '"WindowFullscreen": *1' || { cat "$prefs"; stop; exit 1; }
grep -q '"WindowWidth": *1000' "$prefs" || { echo "the fullscreen size replaced the window's:"; cat "$prefs"; stop; exit 1; }
stop

start "$out/log2.txt" || exit 1
wait_for "$out/log2.txt" 'Window: fullscreen on' || { stop; exit 1; }
xdotool key F11
wait_for "$out/log2.txt" 'Window: fullscreen off' || { stop; exit 1; }
wait_for "$prefs" '"WindowFullscreen": *0' || { cat "$prefs"; stop; exit 1; }
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$wid")"
stop
[ "$WIDTH" = 1000 ] && [ "$HEIGHT" = 600 ] || { echo "left fullscreen at ${WIDTH}x${HEIGHT}, not 1000x600"; exit 1; }
grep -q '"WindowFullscreen": *0' "$prefs" || { echo "leaving fullscreen was not kept:"; cat "$prefs"; exit 1; }

# A broken size: the default window and one warning naming the key.
sed -i 's/"WindowWidth": *1000/"WindowWidth": -3/' "$prefs"
start "$out/log3.txt" || exit 1
eval "$(xdotool getwindowgeometry --shell "$wid")"
stop
grep -q '"WindowWidth"' "$out/log3.txt" || { echo "no warning named the key:"; cat "$prefs" "$out/log3.txt"; exit 1; }
[ "$WIDTH" = 1280 ] || { echo "a broken width opened ${WIDTH} wide, not 1280"; exit 1; }
echo "resize and F11 kept; the next start opened fullscreen and left it at 1000x600; a broken width gave 1280 with a warning"
DRIVE
if ! timeout 150 xvfb-run -a -s "-screen 0 1600x900x24" bash "$out/drive.sh" "$game" "$out" "$prefs" >"$out/drive.txt" 2>&1; then
  echo "$name: FAILED"
  cat "$out/drive.txt"
  for f in "$out"/log*.txt; do echo "--- $f"; cat "$f"; done
  exit 1
fi
cat "$out/drive.txt"
echo "$name: ok"
