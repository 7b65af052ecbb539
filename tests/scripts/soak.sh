#!/usr/bin/env bash
# The soak, short: three simulated minutes of battle played by the monkey with the resident memory
# sampled every minute, and ten restarts of the battle through its settings. Both must end clean
# (in the sanitizer build the leak checker runs at the exit and fails it on a leak); the live
# objects after the last restart stay near those after the first, and the resident size stays
# within a generous bound (the full soak, tools/soak.sh, asks for under 5 %). Arguments: the
# breadfront executable, the build directory.
set -uo pipefail
name=soak
game="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
fail() { echo "$name: FAILED $1"; exit 1; }

timeout 800 "$game" --headless --monkey 5 --soak --frames 10800 >"$out/soak.txt" 2>"$out/soak.err"
rc=$?
[ $rc -eq 0 ] || fail "the soak exited with $rc: $(grep -h 'FAILED\|ERROR\|runtime error' "$out/soak.txt" "$out/soak.err" | head -5)"
[ "$(grep -c '^monkey: sample ' "$out/soak.txt")" -eq 3 ] || fail "not one sample a minute: $(grep sample "$out/soak.txt")"

timeout 800 "$game" --headless --monkey 6 --restarts 10 >"$out/restarts.txt" 2>"$out/restarts.err"
rc=$?
[ $rc -eq 0 ] || fail "the restarts exited with $rc: $(grep -h 'FAILED\|ERROR\|LeakSanitizer\|runtime error' "$out/restarts.txt" "$out/restarts.err" | head -5)"
grep -q "^monkey: 10 restarts done" "$out/restarts.txt" || fail "the ten restarts did not happen: $(tail -3 "$out/restarts.txt")"
python3 - "$out/soak.txt" "$out/restarts.txt" <<'PY' || fail "memory or objects grew"
import re, sys
def samples(path):
    return [tuple(int(x) for x in m.groups()) for m in
            re.finditer(r"resident (\d+) KiB, heap (-?\d+) KiB, (\d+) objects", open(path).read())]
soak, restarts = samples(sys.argv[1]), samples(sys.argv[2])
assert len(restarts) == 11, restarts  # the first battle and each restart
# Every restart builds the same battle afresh: its live objects come back to about the same count
# (caches filling once as things are first used make a step; a leak per restart makes a slope:
# the damage numbers' template, 19 objects a restart, made 150 by the tenth).
first, last = restarts[3][2], restarts[-1][2]
assert last - first <= first // 20, f"objects after restart 3: {first}, after 10: {last}"
# Three minutes are short for a resident-size trend; a doubling is a leak whatever the allocator.
assert soak[-1][0] < 2 * soak[0][0], f"resident {soak}"
print(f"soak: resident {[s[0] for s in soak]} KiB; objects after restarts {[s[2] for s in restarts]}")
PY
echo "$name: ok"
