#!/usr/bin/env bash
# The windowed loop under a virtual X server: the window, the GL ES context, events and the frame
# limiter for a few frames, then a clean exit. Skipped (77) only when no X server can start.
set -u
name=windowed_run
game="$1"
build="$2"
# shellcheck source=lib/screenshot.sh
. "$(dirname "$0")/lib/screenshot.sh"
bf_need_x
bf_ignore_driver_leaks
out=$(timeout 120 xvfb-run -a "$game" --frames 20 2>&1); rc=$?
if [ $rc -ne 0 ]; then
  echo "FAIL: windowed run exited $rc"
  echo "$out"
  exit 1
fi
if ! grep -q "GL" <<<"$out"; then
  echo "FAIL: no GL context reported"
  echo "$out"
  exit 1
fi
exit 0
