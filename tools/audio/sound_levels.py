#!/usr/bin/env python3
"""Levels of the game's sounds as a player hears them.

Reads every rendered clip (BUILD/sounds/*.wav), the sound groups that play them
(assets/SO/Sounds/*.json) and reports, per group, the level it reaches the mixer at: the clip's
peak and its loudest 50 ms RMS, both times the entry's volume, in dBFS. Looping groups also get
their loop seam measured: the jump between the last and the first sample, against the clip's
typical sample-to-sample step, so a click at the loop point stands out.

The rules the game's sounds keep (the mixer gives music, effects and voices the same 0 dB
buses, so the recipes and entry volumes carry the balance):
  - nothing peaks above -0.5 dBFS (no clipping once a few sounds add up is the mixer's job;
    a single clip must not clip by itself);
  - a one-shot effect or voice is at most 6 dB louder than the music's loudest 50 ms;
  - a looping effect (footsteps, the guitar) stays at or below the music's average;
  - a loop seam jumps no more than 4 times the clip's typical step;
  - a one-shot starts and ends near silence (no click at either end).

Usage: sound_levels.py --sounds BUILD/sounds [--data assets/SO/Sounds] [--check]
With --check the exit status is 1 when a rule is broken.
"""
import argparse
import json
import math
import os
import struct
import sys
import wave

TRANSIENT_MARGIN_DB = 6.0
SEAM_FACTOR = 4.0
PEAK_LIMIT_DB = -0.5
MUSIC_TYPE = 2
SCENE_VOICE, UI_VOICE = 4, 3


def db(x):
    return 20 * math.log10(x) if x > 1e-9 else -120.0


def read_wav(path):
    with wave.open(path, "rb") as w:
        ch, width, rate, n = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        raw = w.readframes(n)
    if width != 2:
        raise ValueError(f"{path}: {8 * width}-bit samples, expected 16-bit")
    data = struct.unpack("<%dh" % (len(raw) // 2), raw)
    # Mono mix of the channels, scaled to -1..1.
    if ch == 2:
        mono = [(data[i] + data[i + 1]) / 65536.0 for i in range(0, len(data) - 1, 2)]
    else:
        mono = [s / 32768.0 for s in data]
    return rate, mono


def measure(rate, x):
    peak = max((abs(s) for s in x), default=0.0)
    total = math.sqrt(sum(s * s for s in x) / len(x)) if x else 0.0
    win = max(1, rate // 20)
    loudest = 0.0
    for start in range(0, max(1, len(x) - win + 1), win // 2 or 1):
        seg = x[start:start + win]
        if seg:
            loudest = max(loudest, math.sqrt(sum(s * s for s in seg) / len(seg)))
    steps = sorted(abs(x[i + 1] - x[i]) for i in range(len(x) - 1)) if len(x) > 1 else [0.0]
    typical = steps[int(len(steps) * 0.9)] if steps else 0.0
    seam = abs(x[0] - x[-1]) if x else 0.0
    return {"peak": peak, "rms": total, "loudest": loudest, "typical": typical, "seam": seam,
            "head": abs(x[0]) if x else 0.0, "tail": abs(x[-1]) if x else 0.0}


def groups_from(data_dir):
    out = {}
    for name in sorted(os.listdir(data_dir)):
        if not name.endswith(".json"):
            continue
        doc = json.load(open(os.path.join(data_dir, name), encoding="utf-8"))
        found = list(doc.get("groups", []))
        found += [m["sounds"] for m in doc.get("soundsMappings", []) if isinstance(m.get("sounds"), dict)]
        for g in found:
            out[g.get("uniqueId") or f"{name}:{len(out)}"] = g
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sounds", required=True, help="folder of rendered clips (BUILD/sounds)")
    ap.add_argument("--data", default=os.path.join(os.path.dirname(__file__), "..", "..", "assets", "SO", "Sounds"))
    ap.add_argument("--check", action="store_true", help="exit 1 when a rule is broken")
    args = ap.parse_args()

    cache = {}

    def clip(name):
        if name not in cache:
            path = os.path.join(args.sounds, name + ".wav")
            cache[name] = measure(*read_wav(path)) if os.path.exists(path) else None
        return cache[name]

    rows = []
    for gid, g in groups_from(args.data).items():
        levels = []
        for a in g.get("audios") or []:
            m = clip(a.get("clip", ""))
            if m is None:
                print(f"missing clip {a.get('clip')} of group {gid}", file=sys.stderr)
                continue
            v = float(a.get("volume", 1))
            levels.append((a["clip"], m, v))
        if levels:
            rows.append((gid, g, levels))

    music = [(gid, lv) for gid, g, lv in rows if g.get("soundType") == MUSIC_TYPE]
    music_loudest = min(db(m["loudest"] * v) for _, lv in music for _, m, v in lv) if music else -20.0
    music_rms = min(db(m["rms"] * v) for _, lv in music for _, m, v in lv) if music else -24.0
    print(f"music reference: loudest 50 ms {music_loudest:.1f} dBFS, average {music_rms:.1f} dBFS "
          f"(the quietest track, so every track is held to it)")
    print(f"{'group':34} {'type':>4} {'peak':>6} {'50ms':>6} {'avg':>6} {'seam':>5}  notes")
    broken = 0
    for gid, g, lv in sorted(rows, key=lambda r: (r[1].get("soundType", 0), r[0])):
        peak = max(db(m["peak"] * v) for _, m, v in lv)
        loud = max(db(m["loudest"] * v) for _, m, v in lv)
        avg = max(db(m["rms"] * v) for _, m, v in lv)
        loop = bool(g.get("loop"))
        seam = max((m["seam"] / m["typical"] if m["typical"] > 0 else 0.0) for _, m, v in lv) if loop else 0.0
        notes = []
        if peak > PEAK_LIMIT_DB:
            notes.append("clips")
        st = g.get("soundType", 0)
        if st != MUSIC_TYPE:
            if loop and avg > music_rms + 0.05:
                notes.append(f"loop {avg - music_rms:+.1f} dB over the music's average")
            if not loop and loud > music_loudest + TRANSIENT_MARGIN_DB + 0.05:
                notes.append(f"{loud - music_loudest:+.1f} dB over the music")
        if loop and seam > SEAM_FACTOR:
            notes.append("click at the loop point")
        if not loop and max(m["tail"] * v for _, m, v in lv) > 0.02:
            notes.append("ends on a step")
        if not loop and max(m["head"] * v for _, m, v in lv) > 0.02:
            notes.append("starts on a step")
        broken += bool(notes)
        print(f"{gid[:34]:34} {st:>4} {peak:6.1f} {loud:6.1f} {avg:6.1f} {seam:5.1f}  {'; '.join(notes)}")
    print(f"{len(rows)} groups, {broken} breaking a rule")
    return 1 if args.check and broken else 0


if __name__ == "__main__":
    sys.exit(main())
