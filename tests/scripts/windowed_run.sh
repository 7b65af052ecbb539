#!/usr/bin/env bash
# The windowed loop under a virtual X server: the window, the GL ES context, events and the frame
# limiter for a few frames, then a clean exit. Skipped (77) only when no X server can start.
set -u
bin="$1"
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIP: xvfb-run is not installed"
  exit 77
fi
if ! xvfb-run -a true >/dev/null 2>&1; then
  echo "SKIP: no virtual X server could start"
  exit 77
fi
# Mesa's drivers keep a few allocations until the process ends; they are not ours to free.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
out=$(timeout 120 xvfb-run -a "$bin" --frames 20 2>&1); rc=$?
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
