#!/usr/bin/env bash
# Installs every Debian package the desktop build, the tests and the benchmarks need; with --web also
# what the browser build and its phone check need (tools/web/build.sh asks for that itself), with
# --fuzz what the fuzz targets need (tools/fuzz.sh asks for that).
# Safe to run again: nothing is done when everything is there. Uses sudo only when not root.
# Messages go to standard error; apt's own output is kept in a log and shown only when it fails.
# Exit status: 0 done, 1 install failed, 3 the package archive cannot be reached (no network).
set -euo pipefail
# shellcheck source=lib/unreachable.sh
. "$(dirname "$0")/lib/unreachable.sh"
PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libopenal-dev libopenal-data libfreetype-dev libfontconfig-dev
  libgles-dev libegl-dev libgl1-mesa-dri
  nlohmann-json3-dev libfmt-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev libtweeny-dev libbox2d-dev
  librsvg2-bin fonts-wqy-microhei fontconfig
  xvfb xauth xdotool shellcheck
)
# emscripten compiles the page, dpkg-dev unpacks Debian's SDL2 and FreeType sources for it, node-acorn
# is a module emscripten loads, chromium and vorbis-tools serve the phone check and the Ogg sounds.
WEB_PACKAGES=(emscripten node-acorn dpkg-dev chromium vorbis-tools)
# clang with its runtime (libFuzzer and the sanitizers) builds the fuzz targets (tools/fuzz.sh).
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
case "${1:-}" in
  "") ;;
  --web) PACKAGES+=("${WEB_PACKAGES[@]}") ;;
  --fuzz) PACKAGES+=("${FUZZ_PACKAGES[@]}") ;;
  -h|--help) sed -n '2,7p' "$0"; exit 0 ;;
  *) echo "setup: unknown option $1 (see --help)" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${1:-}" = --web ]; then
  # Node.js may come from elsewhere than Debian (with npm inside): only the commands matter.
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
fi
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "setup: missing ${missing[*]}; run this as root or install them: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  SUDO=(sudo)
fi
echo "setup: installing ${missing[*]}" >&2
log="$(mktemp "${TMPDIR:-/tmp}/breadfront-setup.XXXXXX")"
trap 'rm -f "$log"' EXIT
# Waits for another apt (a first boot often runs unattended upgrades) instead of failing at once.
apt=("${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)

# The package lists may be missing (a fresh image) or stale (a version gone from the archive), so
# they are refreshed first. A source that cannot be reached only matters when the install fails.
"${apt[@]}" update >"$log" 2>&1 || true
if ! "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}" >>"$log" 2>&1; then
  unreachable=$(bf_unreachable "$log")
  if [ -n "$unreachable" ]; then
    echo "setup: cannot reach the package archive ($unreachable): no network? Missing: ${missing[*]}" >&2
    exit 3
  fi
  echo "setup: apt-get install ${missing[*]} failed:" >&2
  grep -E "^E:" "$log" >&2 || tail -20 "$log" >&2
  exit 1
fi
echo "setup: installed ${missing[*]}" >&2
