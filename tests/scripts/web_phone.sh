#!/usr/bin/env bash
# Builds the browser version (SDL2 and FreeType are cached between runs, the art and sounds come
# from this build tree), then opens it in a headless chromium emulating a phone held landscape: the
# first frame shows a picture, a tap reaches the game as a touch, the canvas follows a new size;
# the page installs (a valid manifest and icons) and its service worker keeps it playable with the
# server stopped, and replaces its copy whole when a new version is served.
# Arguments: the breadfront executable, the build directory. Runs in the optimised build only.
# Exit 77 (skip) only when this machine cannot run it at all, saying why (no emscripten or chromium
# and no root to install them, or no network to fetch what a first run needs).
set -uo pipefail
build="$(cd "$2" && pwd)"
root="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=../../tools/lib/unreachable.sh
. "$root/tools/lib/unreachable.sh"

if grep -qiE '^BREADFRONT_SANITIZE:[A-Z]*=(ON|1|TRUE|YES)$' "$build/CMakeCache.txt" 2>/dev/null; then
  echo "web_phone: skipped: the sanitizer build leaves the browser version to the optimised build"
  exit 77
fi
# tools/web/build.sh installs what is missing; without root or sudo it cannot.
missing=()
for c in emcc chromium node npm oggenc; do command -v "$c" >/dev/null || missing+=("$c"); done
if [ ${#missing[@]} -gt 0 ] && [ "$(id -u)" -ne 0 ] && ! sudo -n true 2>/dev/null; then
  echo "web_phone: skipped: ${missing[*]} missing and no root or sudo to install them"
  exit 77
fi

out="$build/web"
generated=()
[ -d "$build/art" ] && [ -d "$build/sounds" ] && generated=(--generated "$build")
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
start=$(date +%s)
bash "$root/tools/web/build.sh" --out "$out" "${generated[@]}" >"$log" 2>&1
status=$?
if [ $status -eq 3 ]; then
  # A first run fetches packages and sources; without network this machine cannot run it at all.
  echo "web_phone: skipped: $(grep -E '^(web|setup): cannot reach' "$log" | tail -1)"
  exit 77
fi
if [ $status -ne 0 ]; then
  echo "web_phone: the browser build failed (exit $status):"
  tail -60 "$log"
  exit 1
fi
echo "web_phone: built in $(( $(date +%s) - start )) s: $(cd "$out/site" && ls -l breadfront.wasm breadfront.data | awk '{printf "%s %d bytes  ", $9, $5}')"
# The driver library comes from the npm registry the first time, from npm's cache afterwards.
if ! (cd "$root/tools/web" && npm ci --prefer-offline --no-audit --no-fund --loglevel=error >"$log" 2>&1); then
  unreachable=$(bf_unreachable "$log")
  if [ -n "$unreachable" ]; then
    echo "web_phone: skipped: npm cannot reach $unreachable to install playwright-core: no network?"
    exit 77
  fi
  echo "web_phone: npm ci failed:"
  cat "$log"
  exit 1
fi
node "$root/tools/web/phone-test.mjs" "$out/site" "$out/phone.png"
