#!/usr/bin/env bash
# The capture battle's sound, recorded headless on the game's clock: the mix never at full scale, no
# silence once the music is due, no logged event in silence, and the same seed writes the same
# sound twice. (How the battle goes follows the game's balance; the sound must hold whatever it
# is.) Arguments: the breadfront executable, the build directory.
set -uo pipefail
name=battle_sound
game="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
fail() { echo "$name: FAILED $1"; exit 1; }

for run in a b; do
  timeout 120 "$game" --headless --seed 11 --script "$root/examples/capture_battle.json" --log "$out/$run.json" \
      --audio-out "$out/$run.wav" >"$out/$run.txt" 2>&1 || fail "the run exited with $? ($(tail -5 "$out/$run.txt"))"
done
cmp -s "$out/a.wav" "$out/b.wav" || fail "one seed and one script gave two different recordings"
python3 "$root/tools/audio/sound_report.py" "$out/a.wav" --log "$out/a.json" --check >"$out/report.txt" \
  || fail "the recording clips or falls silent: $(grep -E 'summary|SILENT|full scale' "$out/report.txt" | head -5)"
echo "$name: ok ($(grep summary "$out/report.txt"))"
