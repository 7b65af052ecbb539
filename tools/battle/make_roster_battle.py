#!/usr/bin/env python3
"""Writes examples/roster_battle.json: five minutes of battle with all five allies, as a player
would place them. A drag of a card that is still cooling down or not affordable places nothing, so
every placement is tried again every 1.5 s a few times; a try on a cell that is already taken does
nothing either, and a later pass over the same cells puts back what has fallen.

The plan: Bakers in the first column, row by row as the bread allows (each one also holds the
first enemy of its row for a while); Lobbers in columns 1 to 3 from the first minute, one every
card cooldown; a second line of Bakers in column 5 as walls that also bake; a Bard in the middle of
each half of the board among the Lobbers; Gamblers in column 4 of the middle rows (they reach every
row); Raptors in column 6 from the second minute, when the strong dogs come.

Usage: tools/battle/make_roster_battle.py [OUT]   (default examples/roster_battle.json)
"""
import json
import os
import sys

DURATION = 300
RETRY_STEP = 1.5
RETRIES = 5


def plan():
    p = []
    for t, r in zip([6, 23, 31, 38.5, 46, 53.5], [2, 3, 0, 1, 4, 5]):
        p.append((t, "Baker_A1", r, 0))
    lobber_rows = [0, 3, 1, 4, 5, 2]
    cells = [(r, c) for c in (1, 2, 3) for r in lobber_rows if not (c == 2 and r in (1, 4))]
    t = 55
    for r, c in cells + cells:
        p.append((t, "Lobber_A1", r, c))
        t += 8
    t = 62
    for col in (5, 0, 5):
        for r in lobber_rows:
            p.append((t, "Baker_A1", r, col))
            t += 9
    p += [(100, "Bard_A1", 1, 2), (125, "Bard_A1", 4, 2), (190, "Bard_A1", 1, 2), (215, "Bard_A1", 4, 2)]
    t = 90
    for r in [2, 3, 1, 4] * 3:
        p.append((t, "Gambler_A1", r, 4))
        t += 16
    t = 110
    for r in [5, 0, 4, 1, 3, 2, 5, 0, 4, 1]:
        p.append((t, "Raptor_A1", r, 6))
        t += 21
    return p


def script():
    actions = [{"at": 4.0, "action": "start"}]
    for t, card, row, col in plan():
        for k in range(RETRIES):
            at = round(t + k * RETRY_STEP, 2)
            if at < DURATION - 1:
                actions.append({"at": at, "action": "drag", "card": card, "row": row, "col": col})
    actions.sort(key=lambda a: a["at"])  # stable: tries at one moment keep the plan's order
    return actions


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "examples", "roster_battle.json")
    actions = script()
    lines = ['{ "duration": %d,' % DURATION, '  "actions": [']
    for i, a in enumerate(actions):
        lines.append("    " + json.dumps(a, ensure_ascii=False) + ("," if i < len(actions) - 1 else ""))
    lines.append("  ] }")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
