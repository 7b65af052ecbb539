# Shared by the script tests that run the game in a real window under a virtual X server.
# Source it after setting `name` (used in every message), `game` and `build`.
# shellcheck shell=bash disable=SC2154  # name, game and build come from the sourcing script

# The game keeps the window's size and fullscreen state in its preferences: every test run gets a
# preference folder of its own, so one test's window (or the player's) never becomes another's.
# Scripts that set XDG_DATA_HOME themselves afterwards keep theirs. Folders of runs over an hour
# old are cleared away here.
bf_prefs_root="${TMPDIR:-/tmp}/breadfront-test-prefs"
mkdir -p "$bf_prefs_root"
find "$bf_prefs_root" -mindepth 1 -maxdepth 1 -mmin +60 -exec rm -rf {} + 2>/dev/null
XDG_DATA_HOME="$(mktemp -d "$bf_prefs_root/run.XXXXXX")"
export XDG_DATA_HOME

# Skips (exit 77), saying why, only when no X server can start here.
# bf_need_xdotool: the scripts that drive the real X mouse fail (not skip) without xdotool, which
# tools/setup.sh installs.
bf_need_xdotool() {
  if ! command -v xdotool >/dev/null; then
    echo "$name: FAILED xdotool is missing (tools/setup.sh installs it)"
    exit 1
  fi
}

bf_need_x() {
  if ! command -v xvfb-run >/dev/null; then
    echo "$name: skipped: xvfb-run is not installed, no X server can start"
    exit 77
  fi
  if ! xvfb-run -a true >/dev/null 2>&1; then
    echo "$name: skipped: xvfb-run could not start an X server"
    exit 77
  fi
}

# Under the sanitizer build the display and GL driver libraries (dbus, Mesa, fontconfig, loaded and
# unloaded at run time) keep allocations that are not ours; the unit tests check our own leaks.
bf_ignore_driver_leaks() {
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}

# bf_screenshot SCENE FRAMES WIDTHxHEIGHT PNG LOG: runs the scene windowed and writes the last
# frame to PNG. Fails the test when the game fails, writes nothing, or logs an error.
bf_screenshot() {
  local scene="$1" frames="$2" size="$3" png="$4" log="$5" status
  # shellcheck disable=SC2086  # BF_SCREENSHOT_ARGS: extra options, split on purpose
  xvfb-run -a -s "-screen 0 ${size}x24" "$game" --scene "$scene" --frames "$frames" --screenshot "$png" \
    ${BF_SCREENSHOT_ARGS:-} >"$log" 2>&1
  status=$?
  if [ $status -ne 0 ] || [ ! -s "$png" ]; then
    echo "$name: breadfront failed (exit $status) or wrote no screenshot:"
    cat "$log"
    exit 1
  fi
  if grep -q "\[error\]" "$log"; then
    echo "$name: errors were logged:"
    cat "$log"
    exit 1
  fi
}

# bf_measure PNG [MIN_COLOURS]: sets w, h and colours from the PNG probe; with MIN_COLOURS, fails
# a (nearly) flat picture.
bf_measure() {
  probe="$build/tools/bf_png_probe"
  if [ ! -x "$probe" ]; then
    echo "$name: the PNG probe $probe was not built"
    exit 1
  fi
  read -r w h colours < <("$probe" "$1")
  echo "$name: screenshot ${w}x${h}, $colours colours"
  if [ -n "${2:-}" ] && [ "${colours:-0}" -lt "$2" ]; then
    echo "$name: FAILED the screenshot is (nearly) a flat colour: $colours colours"
    exit 1
  fi
}
