#!/usr/bin/env bash
# Two minutes of a seeded scripted battle, captured as a player would see and hear it: a window
# under a virtual X server, frames on a fixed 1/60 s step, a picture every 2 s of game time, the
# mixed sound written to a WAV on the same clock, the battle log, and a report of the sound next to
# the log (clipping, silences, events heard in silence).
#
#   tools/capture/battle_capture.sh [OUT_DIR]     (default: build/capture)
#
# BREADFRONT (the program, default build/breadfront), SCRIPT (default
# examples/capture_battle.json), SEED (default 11) and SIZE (default 1280x720) can be set.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${1:-$root/build/capture}"
game="${BREADFRONT:-$root/build/breadfront}"
script="${SCRIPT:-$root/examples/capture_battle.json}"
seed="${SEED:-11}"
size="${SIZE:-1280x720}"

say() { echo "capture: $*" >&2; }

[[ -x "$game" ]] || { say "no program at $game (build first: cmake --build --preset default)"; exit 2; }
command -v xvfb-run >/dev/null || { say "xvfb-run is missing (Debian package xvfb)"; exit 2; }
command -v python3 >/dev/null || { say "python3 is missing"; exit 2; }

mkdir -p "$out/frames"
rm -f "$out"/frames/frame-*.png "$out/battle.wav" "$out/battle.json"

# The script's duration in frames, plus one so its last moment is drawn.
frames=$(python3 -c 'import json,sys; print(int(round(json.load(open(sys.argv[1]))["duration"] * 60)) + 1)' "$script")
say "playing $script with seed $seed for $frames frames at $size (a picture every 120 frames)"
# Each run its own preferences, so a player's settings (volumes, health bars) do not leak in.
XDG_DATA_HOME="$out/prefs" xvfb-run -a -s "-screen 0 ${size}x24" \
    "$game" --seed "$seed" --fixed-step --script "$script" --log "$out/battle.json" \
    --frames "$frames" --shot-dir "$out/frames" --shot-every 120 --audio-out "$out/battle.wav" \
    >"$out/run.log" 2>&1 || { say "the run failed; its output is in $out/run.log"; tail -20 "$out/run.log" >&2; exit 1; }

shots=$(find "$out/frames" -name 'frame-*.png' | wc -l)
say "$shots pictures in $out/frames, sound in $out/battle.wav, log in $out/battle.json"
grep -h 'sound written to' "$out/run.log" >&2 || true
python3 "$root/tools/audio/sound_report.py" "$out/battle.wav" --log "$out/battle.json" | tee "$out/sound_report.txt"
