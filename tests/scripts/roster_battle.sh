#!/usr/bin/env bash
# Five minutes of battle with all five allies, played headless by examples/roster_battle.json over
# a few seeds: the line holds, and the battle log shows every ally at work (a Bard buffing its
# neighbours, melons thrown and landing, fans of cards thrown with beans won and lost, bread baked,
# an enemy carried off and dropped by the eagle), a Cheems turning into the strong dog and an ally
# launched by one. The sanitizer build, many times slower, plays one seed for three minutes and
# checks the allies' acts only. Arguments: the breadfront executable, the build directory.
#
# The seeds are picked so that the rarer moments happen in the set: a launch comes in most runs, a
# shapeshift in few (the hit that finds a marked Cheems at its threshold usually kills it too; only
# a hit smaller than what is left, such as a melon's splash, lets it turn). When a change to the
# battle moves them, pick again from runs of the script over more seeds.
set -uo pipefail
name=roster_battle
game="$1"
build="$(cd "$2" && pwd)"
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
fail() { echo "$name: FAILED $1"; exit 1; }

script="$root/examples/roster_battle.json"
seeds=(1 3 18 20)
full=1
if grep -qiE '^BREADFRONT_SANITIZE:[A-Z]*=(ON|1|TRUE|YES)$' "$build/CMakeCache.txt" 2>/dev/null; then
  seeds=(3)
  full=0
  python3 - "$script" "$out/short.json" <<'PY' || fail "could not shorten the script"
import json, sys
s = json.load(open(sys.argv[1]))
s["duration"] = 180
s["actions"] = [a for a in s["actions"] if a["at"] < 180]
json.dump(s, open(sys.argv[2], "w"))
PY
  script="$out/short.json"
fi

pids=()
for seed in "${seeds[@]}"; do
  timeout 1500 "$game" --headless --seed "$seed" --script "$script" --log "$out/$seed.json" >"$out/$seed.txt" 2>&1 &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || fail "seed ${seeds[$i]} exited with $? ($(tail -3 "$out/${seeds[$i]}.txt"))"
done

python3 - "$full" "$out" "${seeds[@]}" <<'PY' || fail "the battle log does not show it"
import json, sys
full = sys.argv[1] == "1"
out = sys.argv[2]
seeds = sys.argv[3:]
allies = {"Baker_A1", "Lobber_A1", "Bard_A1", "Gambler_A1", "Raptor_A1"}
everywhere = {"shapeshift": 0, "launched": 0, "beans won": 0, "beans lost": 0}
for seed in seeds:
    log = json.load(open(f"{out}/{seed}.json"))
    ev = log["events"]
    o = log["outcome"]
    assert o["result"] == "survived" and o["t"] == log["duration"], (seed, o)
    assert not [e for e in ev if e["type"] in ("skipped", "house reached")], seed
    placed = {e["card"] for e in ev if e["type"] == "placed"}
    assert placed == allies, (seed, placed)
    by = lambda t, who: [e for e in ev if e["type"] == t and e["by"] == who]
    # The Bard's buff reaches its neighbours, new at first and refreshed later, never itself.
    buffs = by("buff", "Bard_A1")
    assert buffs and all(e["target"] in allies for e in buffs), seed
    assert {e["refreshed"] for e in buffs} == {False, True}, (seed, "buffs are never new or never refreshed")
    for b in buffs:
        assert abs(b["targetRow"] - b["row"]) <= 1, (seed, b)
    # Melons go one at a time at an enemy in the thrower's row, and land. (A Lobber on its way out
    # of the house crosses other rows, and an enemy there near the door stops it and draws its
    # melons until it falls.)
    melons = [e for e in by("thrown", "Lobber_A1") if e["target"]]
    assert melons and all(e["count"] == 1 for e in melons), seed
    assert sum(e["targetRow"] == e["row"] for e in melons) >= 0.9 * len(melons), (seed, "melons at other rows")
    assert by("hit", "Lobber_A1"), (seed, "no melon landed")
    assert len(by("hit", "Lobber_A1")) <= len(by("thrown", "Lobber_A1")), seed
    # A fan is seventeen cards, and every fan wins or loses five beans.
    fans = by("thrown", "Gambler_A1")
    assert fans and all(e["count"] == 17 for e in fans), seed
    beans = by("beans", "Gambler_A1")
    assert len(beans) == len(fans) and all(e["change"] in (5, -5) for e in beans), seed
    everywhere["beans won"] += sum(e["change"] > 0 for e in beans)
    everywhere["beans lost"] += sum(e["change"] < 0 for e in beans)
    assert by("hit", "Gambler_A1"), (seed, "no card landed")
    # Bread baked in batches of 25, each credited once it has flown to the counter.
    baked = by("baked", "Baker_A1")
    assert baked and all(e["amount"] == 25 for e in baked), seed
    credits = [e for e in ev if e["type"] == "credit" and e["counter"] == "bread" and e["amount"] == 25]
    assert len(credits) >= len(baked) - 6, (seed, len(credits), len(baked))
    # The eagle drops only what it carried; most carries end with a strike as the prey lands.
    carried = by("carried", "Raptor_A1")
    dropped = by("dropped", "Raptor_A1")
    assert carried and dropped and len(dropped) <= len(carried), seed
    assert all(e["target"] not in allies for e in carried + dropped), seed
    assert sum(e["struck"] for e in dropped) >= len(dropped) // 2, seed
    shapes = [e for e in ev if e["type"] == "shapeshift"]
    assert all(e["by"] == "Cheems_E1" and e["target"] == "BuffDoge_E1" for e in shapes), seed
    launches = [e for e in ev if e["type"] == "launched"]
    assert all(e["by"] == "BuffDoge_E1" and e["target"] in allies for e in launches), seed
    # A launched ally dies of it.
    for l in launches:
        assert any(d["type"] == "death" and d["side"] == "ally" and d["id"] == l["target"] and d["t"] >= l["t"] for d in ev), (seed, l)
    everywhere["shapeshift"] += len(shapes)
    everywhere["launched"] += len(launches)
    counts = {t: sum(e["type"] == t for e in ev) for t in ("buff", "thrown", "hit", "baked", "beans", "carried", "dropped", "shapeshift", "launched")}
    print(f"seed {seed}: {counts}")
if full:
    assert everywhere["shapeshift"] >= 1, "no Cheems shapeshifted in any seed"
    assert everywhere["launched"] >= 1, "no ally was launched in any seed"
    assert everywhere["beans won"] and everywhere["beans lost"], everywhere
PY
echo "$name: ok (seeds ${seeds[*]})"
