#!/usr/bin/env bash
# The battle script runner as a user runs it: the shipped example plays headless with a seed and
# writes a battle log that parses and holds samples, the placement and an outcome, the same seed
# writes the same log twice; a bad script is refused before the battle with exit code 2 and a
# message naming the entry. Arguments: the breadfront executable, the build directory.
set -uo pipefail
name=battle_script_run
game="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
fail() { echo "$name: FAILED $1"; exit 1; }

for run in a b; do
  timeout 120 "$game" --headless --seed 7 --script "$root/examples/first_battle.json" --log "$out/$run.json" >"$out/$run.txt" 2>&1 \
    || fail "the example run exited with $? ($(tail -5 "$out/$run.txt"))"
done
cmp -s "$out/a.json" "$out/b.json" || fail "one seed and one script gave two different battle logs"
python3 - "$out/a.json" <<'PY' || fail "the battle log is not what the README says"
import json, sys
log = json.load(open(sys.argv[1]))
assert log["seed"] == 7 and log["script"].endswith("first_battle.json"), log["seed"]
assert log["outcome"]["result"] in ("survived", "defeat"), log["outcome"]
assert len(log["samples"]) >= 10 and all(set(s) >= {"t", "bread", "exp", "wave", "allies", "enemies"} for s in log["samples"])
placed = [e for e in log["events"] if e["type"] == "placed"]
assert placed and placed[0]["card"] == "Baker_A1" and (placed[0]["row"], placed[0]["col"]) == (2, 1), placed
PY

printf '{"duration": 10, "actions": [{"at": 1, "action": "start"}, {"at": 2, "action": "drag", "card": "Dragon_A9", "row": 1, "col": 1}]}' >"$out/bad.json"
"$game" --headless --script "$out/bad.json" >"$out/bad.txt" 2>&1
rc=$?
[ $rc -eq 2 ] || fail "a bad script exited with $rc, not 2"
grep -q 'bad.json: action 1: card "Dragon_A9" is not in the deck' "$out/bad.txt" || fail "the refusal does not name the entry: $(cat "$out/bad.txt")"
grep -q "first frame" "$out/bad.txt" && fail "a refused script still started the battle"
"$game" --headless --log "$out/x.json" >/dev/null 2>&1
[ $? -eq 2 ] || fail "--log without --script was accepted"
echo "$name: ok"
