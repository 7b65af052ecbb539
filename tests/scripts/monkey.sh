#!/usr/bin/env bash
# The monkey as a user runs it, short: two seeds of a few thousand frames from the title screen,
# each with no error logged, no broken invariant and every popup it opened closed again (under the
# address and undefined-behaviour checkers in the sanitizer build, which fail the run on a report);
# one seed run twice prints the same run; bad options are refused. Arguments: the breadfront
# executable, the build directory.
set -uo pipefail
name=monkey
game="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
fail() { echo "$name: FAILED $1"; exit 1; }
frames=2500

for seed in 3 8; do
  timeout 600 "$game" --headless --monkey "$seed" --frames "$frames" >"$out/$seed.txt" 2>"$out/$seed.err"
  rc=$?
  [ $rc -eq 0 ] || fail "seed $seed exited with $rc: $(grep -h 'FAILED\|ERROR\|runtime error' "$out/$seed.txt" "$out/$seed.err" | head -5)"
  grep -q "^monkey: ok$" "$out/$seed.txt" || fail "seed $seed did not say ok: $(tail -3 "$out/$seed.txt")"
  grep -q "^monkey: $frames frames, seed $seed;" "$out/$seed.txt" || fail "seed $seed did not run its $frames frames"
done
# Between them the two seeds left the title screen and opened popups.
grep -hq "scenes entered.*GameScene=" "$out/3.txt" "$out/8.txt" || fail "no seed reached the battle: $(grep -h 'scenes entered' "$out"/*.txt)"
grep -h "popups opened" "$out/3.txt" "$out/8.txt" | grep -qv "popups opened 0," || fail "no popup was opened"

timeout 600 "$game" --headless --monkey 3 --frames "$frames" >"$out/3b.txt" 2>"$out/3b.err" || fail "the replay of seed 3 failed"
cmp -s "$out/3.txt" "$out/3b.txt" || fail "one seed gave two different runs: $(diff "$out/3.txt" "$out/3b.txt" | head -6)"

"$game" --headless --soak --frames 10 >/dev/null 2>&1
[ $? -eq 2 ] || fail "--soak without --monkey was accepted"
"$game" --headless --monkey x1 --frames 10 >/dev/null 2>&1
[ $? -eq 2 ] || fail "a seed that is not a number was accepted"
echo "$name: ok ($(grep -h '^monkey: [0-9]* frames' "$out/3.txt" "$out/8.txt" | tr '\n' ' '))"
