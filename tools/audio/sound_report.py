#!/usr/bin/env python3
"""What a recorded battle sounds like, next to what its log says happened.

Reads a 16-bit WAV written by `breadfront --audio-out` and, optionally, the battle log of the same
run (`--log`). Both run on the frames' clock, so an event at t seconds in the log is heard at t
seconds in the file. Reports:

  - length, the loudest sample and how many samples sit at full scale (clipping);
  - stretches of silence (below the silence level for at least --min-silence seconds) once the
    battle has started: the battle music plays throughout, so any silence after the start is a
    sound that stopped;
  - each logged event that should be heard (placements, removals, deaths, credits and spends,
    actions) with the level just after it and the rise over the moment before; an event whose
    window is silent is flagged.

Usage: sound_report.py FILE.wav [--log battle.json] [--check]
With --check the exit status is 1 when the mix clips or an event falls in silence.
"""
import argparse
import json
import math
import struct
import sys
import wave

SILENCE_DB = -60.0
WINDOW = 0.05        # seconds per level window
EVENT_WINDOW = 0.5   # seconds after an event that must be heard
FULL_SCALE = 32767

HEARD = {"placed", "removed", "death", "credit", "spend", "house reached", "action"}


def db(x):
    return 20 * math.log10(x) if x > 1e-9 else -120.0


def read(path):
    with wave.open(path, "rb") as w:
        ch, width, rate, n = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        raw = w.readframes(n)
    if width != 2:
        raise SystemExit(f"{path}: {8 * width}-bit samples; only 16-bit WAV is read")
    return rate, ch, struct.unpack("<%dh" % (len(raw) // 2), raw)


def levels(rate, ch, data):
    """RMS in dBFS of every window, over all channels."""
    step = int(rate * WINDOW) * ch
    out = []
    for i in range(0, len(data), step):
        seg = data[i:i + step]
        if not seg:
            break
        out.append(db(math.sqrt(sum(s * s for s in seg) / len(seg)) / 32768.0))
    return out


def window_level(lv, t0, t1):
    a, b = max(0, int(t0 / WINDOW)), max(0, int(math.ceil(t1 / WINDOW)))
    seg = lv[a:b]
    if not seg:
        return None
    # Power mean of the windows.
    return db(math.sqrt(sum((10 ** (x / 20)) ** 2 for x in seg) / len(seg)))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("wav")
    ap.add_argument("--log", help="the battle log of the same run (breadfront --log)")
    ap.add_argument("--min-silence", type=float, default=1.0, help="seconds of silence worth reporting")
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()

    rate, ch, data = read(args.wav)
    seconds = len(data) / ch / rate
    peak = max((abs(s) for s in data), default=0)
    clipped = sum(1 for s in data if s >= FULL_SCALE or s <= -FULL_SCALE)
    lv = levels(rate, ch, data)
    loudest = max(lv) if lv else -120
    print(f"{args.wav}: {seconds:.2f} s, {rate} Hz, {ch} channels")
    print(f"loudest sample {db(peak / 32768.0):.1f} dBFS, loudest 50 ms {loudest:.1f} dBFS, "
          f"{clipped} samples at full scale")

    events, start = [], 0.0
    if args.log:
        log = json.load(open(args.log, encoding="utf-8"))
        events = [e for e in log.get("events", []) if e.get("type") in HEARD]
        starts = [e["t"] for e in events if e.get("type") == "action" and e.get("action") == "start"]
        start = starts[0] if starts else 0.0
        print(f"battle log {args.log}: {len(log.get('events', []))} events, outcome "
              f"{log.get('outcome', {}).get('result')} at {log.get('outcome', {}).get('t')} s; battle from {start:.2f} s")

    # Silences after the start (the music is due from the start on).
    silences, run = [], None
    for i, x in enumerate(lv):
        t = i * WINDOW
        if x < SILENCE_DB and t >= start + 1.0:
            run = run if run is not None else t
        else:
            if run is not None and t - run >= args.min_silence:
                silences.append((run, t))
            run = None
    if run is not None and seconds - run >= args.min_silence:
        silences.append((run, seconds))
    print(f"silent stretches after the start (below {SILENCE_DB:.0f} dBFS for {args.min_silence:g} s or more): "
          f"{len(silences)}")
    for a, b in silences:
        print(f"  {a:7.2f} - {b:7.2f} s")

    quiet_events = 0
    if events:
        print(f"{'t':>8} {'event':28} {'after':>7} {'rise':>6}")
        for e in events:
            t = float(e["t"])
            if t > seconds:
                continue
            after = window_level(lv, t, t + EVENT_WINDOW)
            before = window_level(lv, max(0.0, t - 2.0), t)
            what = e["type"] + (" " + e["action"] if e["type"] == "action" else "")
            for k in ("card", "id", "counter"):
                if k in e:
                    what += f" {e[k]}"
            silent = after is None or after < SILENCE_DB
            # Only events once the battle is on must be heard: before it there is no music yet.
            flagged = silent and t >= start
            quiet_events += flagged
            rise = (after - before) if (after is not None and before is not None) else 0.0
            print(f"{t:8.2f} {what[:28]:28} {after if after is not None else -120:7.1f} {rise:+6.1f}"
                  f"{'  SILENT' if flagged else ''}")
    print(f"summary: {clipped} clipped samples, {len(silences)} silent stretches, {quiet_events} events in silence")
    return 1 if args.check and (clipped or silences or quiet_events) else 0


if __name__ == "__main__":
    sys.exit(main())
