#!/usr/bin/env python3
"""Draws a character's card picture from its rig: the skeleton's setup pose, framed close on a
160 x 160 card in the role colour. Re-run it after changing a rig's parts or setup pose.

  python3 tools/art/compose_card_picture.py Gambler_A1 --fill '#dcedc8' --band '#7cb342'
  python3 tools/art/compose_card_picture.py BuffDoge_E1 --fill '#ffcdd2' --band '#e53935' --scale 0.7 --top 6

Writes assets/art/cards/card_<charId>.svg (run from the repository root). Role colours in use:
producing #ffe0b2/#f4b400, attacking #dcedc8/#7cb342, support #e1d5f5/#9575cd, special
#d6eaf8/#42a5f5, enemies #ffcdd2/#e53935.
"""
import argparse
import json
import math
import os
import re

ROOT = "."


def mat_mul(a, b):
    return [a[0]*b[0]+a[2]*b[1], a[1]*b[0]+a[3]*b[1], a[0]*b[2]+a[2]*b[3], a[1]*b[2]+a[3]*b[3],
            a[0]*b[4]+a[2]*b[5]+a[4], a[1]*b[4]+a[3]*b[5]+a[5]]

def local(x=0, y=0, rot=0, sx=1, sy=1):
    c, s = math.cos(math.radians(rot)), math.sin(math.radians(rot))
    return [c*sx, s*sx, -s*sy, c*sy, x, y]

def parse_hex(c):
    c = c.lstrip('#')
    v = [int(c[i:i+2], 16) / 255 for i in range(0, len(c), 2)]
    if len(v) == 3: v.append(1.0)
    return v


def compose_card_close(sk, out_path, fill, stroke, comment, scale=1.0, focus='head', top=8, dx=0):
    """A close framing of the setup pose on a 160 x 160 card: the role colour, a soft halo and a
    band of the frame colour at the bottom, the figure cut off by the card's rounded corners."""
    bones = {}
    for b in sk['bones']:
        m = local(b.get('x', 0), b.get('y', 0), b.get('rotation', 0), b.get('scaleX', 1), b.get('scaleY', 1))
        bones[b['name']] = mat_mul(bones[b['parent']], m) if 'parent' in b else m
    items = []
    for p in sk['parts']:
        col = parse_hex(p.get('color', '#ffffff'))
        if col[3] <= 0 or not p.get('sprite'): continue
        path = None
        for dp, _, fs in os.walk(f'{ROOT}/assets/art'):
            if p['sprite'] + '.svg' in fs: path = f'{dp}/{p["sprite"]}.svg'
        t = open(path).read()
        w = float(re.search(r'width="([\d.]+)"', t).group(1)); h = float(re.search(r'height="([\d.]+)"', t).group(1))
        pv = [float(v) for v in re.search(r'data-pivot="([^"]+)"', t).group(1).split()]
        inner = re.sub(r'^<svg[^>]*>', '', t.strip()); inner = re.sub(r'</svg>$', '', inner)
        inner = re.sub(r'<!--.*?-->', '', inner, flags=re.S).strip()
        m = mat_mul(bones[p['bone']], local(p.get('x', 0), p.get('y', 0), p.get('rotation', 0), p.get('scaleX', 1), p.get('scaleY', 1)))
        spr = [0.01, 0, 0, -0.01, -pv[0]*w/100, (h - pv[1]*h)/100]
        items.append((mat_mul(m, spr), inner, col, w, h))
    ys = []
    for m, _, _, w, h in items:
        for sx, sy in ((0, 0), (w, 0), (0, h), (w, h)): ys.append(m[1]*sx + m[3]*sy + m[5])
    ppu = 100 * scale
    fx = bones[focus][4]
    card = [ppu, 0, 0, -ppu, 80 - ppu * fx + dx, top + ppu * max(ys)]
    defs, body = ['<clipPath id="card"><rect x="0" y="0" width="160" height="160" rx="14"/></clipPath>'], []
    for m, inner, col, w, h in items:
        mm = mat_mul(card, m)
        filt = ''
        if col[:3] != [1.0, 1.0, 1.0]:
            fid = 'tint' + ''.join(f'{int(round(c*255)):02x}' for c in col[:3])
            if not any(fid in d for d in defs):
                defs.append(f'<filter id="{fid}"><feColorMatrix type="matrix" values="{col[0]:.3f} 0 0 0 0 0 {col[1]:.3f} 0 0 0 0 0 {col[2]:.3f} 0 0 0 0 0 1 0"/></filter>')
            filt = f' filter="url(#{fid})"'
        body.append(f'    <g transform="matrix({" ".join(f"{v:.4f}" for v in mm)})"{filt}>{inner}</g>')
    t = ['<svg xmlns="http://www.w3.org/2000/svg" width="160" height="160" viewBox="0 0 160 160">', f'  <!-- {comment} -->',
         '  <defs>' + ''.join(defs) + '</defs>', '  <g clip-path="url(#card)">',
         f'    <rect x="0" y="0" width="160" height="160" fill="{fill}"/>',
         '    <circle cx="80" cy="67" r="58" fill="#ffffff" opacity="0.45"/>',
         f'    <rect x="0" y="142" width="160" height="18" fill="{stroke}" opacity="0.55"/>'] + body + ['  </g>', '  <rect x="1.5" y="1.5" width="157" height="157" rx="13" fill="none" stroke="#3b2a20" stroke-width="3"/>', '</svg>']
    open(out_path, 'w').write('\n'.join(t) + '\n')


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("char_id")
    ap.add_argument("--fill", required=True, help="card background (the role colour)")
    ap.add_argument("--band", required=True, help="the band along the bottom (the frame colour)")
    ap.add_argument("--scale", type=float, default=1.0, help="1 = the board's 100 px per unit")
    ap.add_argument("--focus", default="head", help="bone centred across the card")
    ap.add_argument("--top", type=float, default=8, help="px from the card's top to the figure's top")
    ap.add_argument("--dx", type=float, default=0, help="shift to the right, px")
    ap.add_argument("--comment", default=None)
    a = ap.parse_args()
    sk = json.load(open(f"{ROOT}/assets/skeletons/{a.char_id}.json", encoding="utf-8"))
    comment = a.comment or f"The card picture of {a.char_id}: a close framing of its setup pose, drawn from its parts."
    compose_card_close(sk, f"{ROOT}/assets/art/cards/card_{a.char_id}.svg", a.fill, a.band, comment,
                       a.scale, a.focus, a.top, a.dx)


if __name__ == "__main__":
    main()
