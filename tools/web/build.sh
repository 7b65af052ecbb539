#!/usr/bin/env bash
# Builds the browser version into web-build/site (page, .js, .wasm, preloaded data with a CJK font).
# SDL2 and FreeType are built once from Debian's own sources with emscripten and cached in
# ${BREADFRONT_WEB_CACHE:-~/.cache/breadfront/web}; later runs reuse them.
#
# Options:
#   --out DIR         build into DIR instead of web-build (the page lands in DIR/site)
#   --generated DIR   take the generated art and sounds from this desktop build tree (it must hold
#                     art/ and sounds/) instead of building them in DIR/native
# Progress goes to standard error, and so does the output of the tools it runs.
# Exit status: 0 built, 1 failed, 2 bad options, 3 the package archive cannot be reached (no network).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=../lib/unreachable.sh
. "$root/tools/lib/unreachable.sh"
cache="${BREADFRONT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/breadfront/web}"
prefix="$cache/prefix"
out="$root/web-build"
generated=""
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out="$(mkdir -p "$2" && cd "$2" && pwd)"; shift 2 ;;
    --generated) generated="$(cd "$2" && pwd)"; shift 2 ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) echo "web: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done
if [ -n "$generated" ] && { [ ! -d "$generated/art" ] || [ ! -d "$generated/sounds" ]; }; then
  echo "web: $generated holds no generated art/ and sounds/ (build the desktop targets art and sounds there)" >&2
  exit 2
fi
say() { echo "web: $*" >&2; }

# Installs what is missing (exit 3 from it: the archive cannot be reached).
bash "$root/tools/setup.sh" --web || exit $?
# emscripten finds acorn through Node's module path.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# One build at a time per cache: two would delete each other's SDL2 and FreeType builds.
mkdir -p "$cache"
exec 9>"$cache/.lock"
if ! flock -n 9; then
  say "waiting for another browser build using $cache"
  flock 9
fi

# Debian's sources of SDL2 and FreeType, fetched through a private apt configuration in the cache:
# deb-src lines for the same archives the machine installs from, whether or not the machine has any
# deb-src line, without root and without touching the machine's apt sources.
aptdir="$cache/apt"
apt_src=(apt-get -o "Dir::Etc::SourceList=$aptdir/sources.list" -o "Dir::Etc::SourceParts=$aptdir/none"
         -o "Dir::State::Lists=$aptdir/lists" -o "Dir::Cache=$aptdir/cache")
# As root, apt downloads as its own user, who cannot enter a private cache under /root.
if [ "$(id -u)" -eq 0 ]; then apt_src+=(-o "APT::Sandbox::User=root"); fi

# The machine's own archives (Debian's or a mirror), from what apt already installs from.
write_src_list() {
  local id codename fmt='$(TARGET_OF)|$(ORIGIN)|$(REPO_URI)|$(RELEASE)|$(COMPONENT)|$(SOURCESENTRY)'
  id=$(. /etc/os-release && echo "${ID:-debian}")
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  mkdir -p "$aptdir/none" "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
  # The origin is known only from a fetched Release file; without the machine's package lists, the
  # entries of its main sources file are taken.
  { apt-get indextargets --format "$fmt" 2>/dev/null; apt-get indextargets --no-release-info --format "$fmt" 2>/dev/null; } |
    awk -F'|' -v id="$id" '$1 == "deb" && (tolower($2) == id || $6 ~ "^/etc/apt/sources.list(:|.d/" id ".sources:)") {
      print "deb-src " $3 " " $4 " " $5 }' |
    sort -u >"$aptdir/sources.list.new"
  if [ ! -s "$aptdir/sources.list.new" ] && [ "$id" = debian ] && [ -n "$codename" ]; then
    echo "deb-src http://deb.debian.org/debian $codename main" >"$aptdir/sources.list.new"
  fi
  mv "$aptdir/sources.list.new" "$aptdir/sources.list"
}

# Helpers of fetch_source; $log is its report of apt's output.
refresh_src_lists() { write_src_list; "${apt_src[@]}" update >>"$log" 2>&1 || true; }
has_source() { [ -n "$("${apt_src[@]}" source --print-uris "$1" 2>>"$log" | grep "'" || true)" ]; }
download_source() { rm -rf "$tmp" && mkdir -p "$tmp" && (cd "$tmp" && "${apt_src[@]}" source "$1") >>"$log" 2>&1; }
exit_if_unreachable() {
  local unreachable
  unreachable=$(bf_unreachable "$log")
  if [ -n "$unreachable" ]; then
    say "cannot reach the package archive ($unreachable) for the sources of $1: no network?"
    exit 3
  fi
}

fetch_source() {  # $1 = Debian source package; sets src to the unpacked directory
  src="$cache/src/$1"
  [ -d "$src" ] && return 0
  log="$cache/src/$1.log" tmp="$cache/src/$1.tmp"
  mkdir -p "$cache/src"
  : >"$log"
  if ! has_source "$1"; then
    say "fetching the source package lists for $1 (once)"
    refresh_src_lists
  fi
  if ! has_source "$1"; then
    exit_if_unreachable "$1"
    say "no source package $1 in $(tr '\n' ';' <"$aptdir/sources.list") (apt's report: $log)"
    exit 1
  fi
  say "fetching and unpacking the source of $1"
  if ! download_source "$1"; then
    exit_if_unreachable "$1"
    # Lists fetched long ago may name a version the archive has replaced since.
    say "refreshing the source package lists and trying again"
    refresh_src_lists
    if ! download_source "$1"; then
      exit_if_unreachable "$1"
      say "apt-get source $1 failed (apt's report: $log):"
      grep -E "^E:" "$log" | tail -5 >&2 || true
      exit 1
    fi
  fi
  # Only a complete unpack gets the final name, so an interrupted one is fetched again.
  local dir
  dir=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -1)
  if [ -z "$dir" ]; then
    say "apt-get source $1 unpacked nothing (apt's report: $log)"
    exit 1
  fi
  mv "$dir" "$src"
  rm -rf "$tmp"
}

# build_lib NAME LIBRARY CMAKE-ARGS...: builds and installs a Debian source package with emscripten
# into the prefix. The stamp is written last, so an interrupted build or install is done again.
build_lib() {
  local name="$1" lib="$2" log="$cache/$1-build.log"
  shift 2
  [ -f "$prefix/.$name-installed" ] && return 0
  fetch_source "$name"
  say "building $name with emscripten (once; a few minutes)"
  rm -rf "$cache/$name-build" && mkdir -p "$cache/$name-build"
  if ! (cd "$cache/$name-build" && emcmake cmake "$src" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" &&
        emmake make -j"$(nproc)" install) >"$log" 2>&1 || [ ! -f "$prefix/lib/$lib" ]; then
    say "building $name with emscripten failed; the end of $log:"
    tail -20 "$log" >&2
    exit 1
  fi
  touch "$prefix/.$name-installed"
}
build_lib libsdl2 libSDL2.a -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF
build_lib freetype libfreetype.a -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

# Header-only libraries come from the desktop packages, copied so the browser build never sees the
# rest of /usr/include. Copied under another name first, so an interrupted copy is not taken as done.
mkdir -p "$prefix/include"
for d in fmt nlohmann stb; do
  if [ ! -d "$prefix/include/$d" ]; then
    rm -rf "$prefix/include/$d.part"
    cp -r "/usr/include/$d" "$prefix/include/$d.part"
    mv "$prefix/include/$d.part" "$prefix/include/$d"
  fi
done

# Art and sounds are generated by the desktop tools (they are native programs), then packaged.
if [ -z "$generated" ]; then
  cmake -S "$root" -B "$out/native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBREADFRONT_TESTS=OFF -DBREADFRONT_BENCH=OFF >/dev/null
  cmake --build "$out/native" --target art sounds >&2
  generated="$out/native"
fi

# The page carries the sounds as Ogg Vorbis (the engine prefers NAME.ogg to NAME.wav): a tenth of
# the download, the music above all. The desktop keeps its WAV files. Only changed sounds are
# encoded again; sounds that no longer exist are dropped.
ogg="$out/sounds-ogg"
mkdir -p "$ogg"
for f in "$ogg"/*.ogg; do
  [ -e "$f" ] || continue
  [ -e "$generated/sounds/$(basename "$f" .ogg).wav" ] || rm -f "$f"
done
todo=()
for wav in "$generated"/sounds/*.wav; do
  [ -e "$wav" ] || continue
  dst="$ogg/$(basename "$wav" .wav).ogg"
  [ "$dst" -nt "$wav" ] || todo+=("$wav")
done
if [ ${#todo[@]} -gt 0 ]; then
  say "encoding ${#todo[@]} sounds as Ogg Vorbis"
  printf '%s\0' "${todo[@]}" | xargs -0 -P "$(nproc)" -I{} sh -c \
    'oggenc -Q -q 3 -o "$1/$(basename "$2" .wav).ogg.part" "$2" && mv "$1/$(basename "$2" .wav).ogg.part" "$1/$(basename "$2" .wav).ogg"' _ "$ogg" {} ||
    { say "encoding the sounds as Ogg Vorbis failed (oggenc's message above)"; exit 1; }
fi

emcmake cmake -S "$root" -B "$out/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBREADFRONT_TESTS=OFF -DBREADFRONT_BENCH=OFF -DBREADFRONT_WEB_PREFIX="$prefix" \
  -DBREADFRONT_WEB_GENERATED="$generated" -DBREADFRONT_WEB_SOUNDS="$ogg" >/dev/null
cmake --build "$out/wasm" --target breadfront >&2

mkdir -p "$out/site"
cp "$out/wasm/breadfront.js" "$out/wasm/breadfront.wasm" "$out/wasm/breadfront.data" "$out/site/"
cp "$root/tools/web/index.html" "$out/site/index.html"
# Installing to a home screen: the manifest and the icon in the sizes launchers ask for (the
# maskable ones full bleed, cut to the launcher's shape; iOS takes its own 180 px one).
cp "$root/tools/web/manifest.webmanifest" "$out/site/"
command -v rsvg-convert >/dev/null || { say "rsvg-convert is needed for the page's icons (Debian package librsvg2-bin)"; exit 1; }
icon() {  # $1 = SVG under assets/web, $2 = size, $3 = PNG in the site
  if ! rsvg-convert -w "$2" -h "$2" --format png --output "$out/site/$3.part" "$root/assets/web/$1"; then
    say "rasterising the icon $1 at $2 px failed"
    exit 1
  fi
  mv "$out/site/$3.part" "$out/site/$3"
}
icon app_icon.svg 192 icon-192.png
icon app_icon.svg 512 icon-512.png
icon app_icon_maskable.svg 192 icon-maskable-192.png
icon app_icon_maskable.svg 512 icon-maskable-512.png
icon app_icon_maskable.svg 180 apple-touch-icon.png
# Playing offline: the worker that keeps the page's files, versioned by a hash of them; written
# last, over the finished files.
version=$(node "$root/tools/web/write-worker.mjs" "$out/site") || { say "writing the offline worker failed"; exit 1; }
say "offline copy version $version"
say "built $out/site"
ls -la "$out/site" >&2
