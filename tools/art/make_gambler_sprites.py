#!/usr/bin/env python3
"""Writes the Gambler's sprites: the 54 playing-card faces, the card back and the bean-count glyphs.

Run from the repository root:  python3 tools/art/make_gambler_sprites.py
The SVGs it writes are the source the build rasterises; edit this script and re-run it rather than
editing the 55 card files by hand. Ranks and digits are drawn as stroked paths (no font), so the
pictures look the same on every machine that builds them.

Card index = suit * 13 + rank (suits: spades, hearts, clubs, diamonds; ranks A, 2 ... 10, J, Q, K);
52 is the black joker and 53 the (red) joker, as the Gambler's throw expects.
"""
import os

INK = "#3b2a20"
RED = "#e53935"
BLACK = "#2b2b33"
PAPER = "#fff8e1"
GOLD = "#f4b400"

# Stroke glyphs on a 4 x 6 grid (x right, y down), one list of polylines per character.
GLYPHS = {
    "0": [[(0.4, 0), (3.6, 0), (4, 0.4), (4, 5.6), (3.6, 6), (0.4, 6), (0, 5.6), (0, 0.4), (0.4, 0)]],
    "1": [[(1, 1), (2.4, 0), (2.4, 6)], [(1, 6), (3.6, 6)]],
    "2": [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2.2), (0, 6), (4, 6)]],
    "3": [[(0, 0), (4, 0), (2, 2.6), (3, 2.6), (4, 3.6), (4, 5), (3, 6), (1, 6), (0, 5)]],
    "4": [[(3, 6), (3, 0), (0, 4.2), (4, 4.2)]],
    "5": [[(4, 0), (0.4, 0), (0, 2.8), (3, 2.6), (4, 3.6), (4, 5), (3, 6), (0, 6)]],
    "6": [[(3.6, 0), (1.6, 0), (0, 2), (0, 5), (1, 6), (3, 6), (4, 5), (4, 3.8), (3, 2.8), (1, 2.8), (0, 3.8)]],
    "7": [[(0, 0), (4, 0), (1.4, 6)]],
    "8": [[(2, 2.8), (0.6, 2.8), (0, 2.2), (0, 0.6), (0.6, 0), (3.4, 0), (4, 0.6), (4, 2.2), (3.4, 2.8), (2, 2.8),
           (3.6, 2.8), (4, 3.4), (4, 5.4), (3.4, 6), (0.6, 6), (0, 5.4), (0, 3.4), (0.4, 2.8), (2, 2.8)]],
    "9": [[(0.4, 6), (2.4, 6), (4, 4), (4, 1), (3, 0), (1, 0), (0, 1), (0, 2.2), (1, 3.2), (3, 3.2), (4, 2.2)]],
    "A": [[(0, 6), (2, 0), (4, 6)], [(0.8, 3.8), (3.2, 3.8)]],
    "J": [[(1.2, 0), (4, 0)], [(3, 0), (3, 5), (2, 6), (1, 6), (0, 5)]],
    "Q": [[(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)], [(2.4, 4.2), (4.2, 6.4)]],
    "K": [[(0, 0), (0, 6)], [(4, 0), (0, 3.6)], [(1.4, 2.6), (4, 6)]],
    # 万: a long bar, a falling stroke on the left and a hooked stroke on the right.
    "万": [[(-0.6, 0.4), (4.6, 0.4)], [(1.6, 0.4), (1.4, 3.6), (0.6, 5.2), (-0.4, 6)],
          [(1.5, 2.4), (4, 2.4), (3.8, 5.4), (3.2, 6), (2.2, 5.6)]],
}
RANKS = ["A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"]
SUITS = ["spade", "heart", "club", "diamond"]
SUIT_COLOUR = {"spade": BLACK, "club": BLACK, "heart": RED, "diamond": RED}


def glyph_path(text, x, y, cell, advance=5.2):
    """A path 'd' for text drawn from the grid glyphs, top-left at (x, y), cell = grid unit in px."""
    d = []
    cx = x
    for ch in text:
        for line in GLYPHS[ch]:
            pts = [(cx + px * cell, y + py * cell) for px, py in line]
            d.append("M" + " L".join(f"{px:.1f} {py:.1f}" for px, py in pts))
        cx += advance * cell
    return " ".join(d)


def text_width(text, cell, advance=5.2):
    return ((len(text) - 1) * advance + 4) * cell


def suit_shape(suit, cx, cy, s):
    """The suit pip centred on (cx, cy), about 2s across."""
    if suit == "heart":
        return (f'<path d="M{cx} {cy + s} C{cx - 2.2 * s} {cy - 0.2 * s} {cx - 1.1 * s} {cy - 1.6 * s} {cx} {cy - 0.6 * s} '
                f'C{cx + 1.1 * s} {cy - 1.6 * s} {cx + 2.2 * s} {cy - 0.2 * s} {cx} {cy + s} Z"/>')
    if suit == "diamond":
        return f'<path d="M{cx} {cy - 1.2 * s} L{cx + 0.85 * s} {cy} L{cx} {cy + 1.2 * s} L{cx - 0.85 * s} {cy} Z"/>'
    if suit == "spade":
        return (f'<path d="M{cx} {cy - 1.2 * s} C{cx + 2.2 * s} {cy + 0.2 * s} {cx + 1.1 * s} {cy + 1.4 * s} {cx + 0.1 * s} {cy + 0.6 * s} '
                f'L{cx + 0.5 * s} {cy + 1.2 * s} L{cx - 0.5 * s} {cy + 1.2 * s} L{cx - 0.1 * s} {cy + 0.6 * s} '
                f'C{cx - 1.1 * s} {cy + 1.4 * s} {cx - 2.2 * s} {cy + 0.2 * s} {cx} {cy - 1.2 * s} Z"/>')
    r = 0.48 * s
    return (f'<circle cx="{cx}" cy="{cy - 0.55 * s}" r="{r}"/><circle cx="{cx - 0.55 * s}" cy="{cy + 0.15 * s}" r="{r}"/>'
            f'<circle cx="{cx + 0.55 * s}" cy="{cy + 0.15 * s}" r="{r}"/>'
            f'<path d="M{cx - 0.15 * s} {cy} L{cx - 0.45 * s} {cy + 1.15 * s} L{cx + 0.45 * s} {cy + 1.15 * s} L{cx + 0.15 * s} {cy} Z"/>')


W, H = 40, 56  # reference px: 0.4 x 0.56 units, thrown at 0.6 scale


def card_frame(inner):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}" data-pivot="0.5 0.5">\n'
            f'{inner}'
            f'  <rect x="1.5" y="1.5" width="{W - 3}" height="{H - 3}" rx="5" fill="none" stroke="{INK}" stroke-width="3"/>\n'
            f'</svg>\n')


def face(suit, rank):
    col = SUIT_COLOUR[suit]
    g = 1.2 if rank != "10" else 1.0
    out = [f'  <!-- {rank} of {suit}s: corner index and one big pip, readable when it spins past. -->\n',
           f'  <rect x="1.5" y="1.5" width="{W - 3}" height="{H - 3}" rx="5" fill="{PAPER}"/>\n',
           f'  <path d="M3 {H - 10} Q{W / 2} {H - 4} {W - 3} {H - 10} L{W - 3} {H - 6} Q{W - 3} {H - 3} {W - 6} {H - 3} L6 {H - 3} Q3 {H - 3} 3 {H - 6} Z" fill="#f1e3bf"/>\n',
           f'  <path d="{glyph_path(rank, 5, 5, g)}" fill="none" stroke="{col}" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>\n',
           f'  <g fill="{col}">{suit_shape(suit, 8, 17.5, 2.4)}</g>\n']
    if rank in ("J", "Q", "K"):
        # Court cards: a gold crown over a big letter.
        out.append(f'  <path d="M14 22 L16 15 L20 20 L24 15 L26 22 Z" fill="{GOLD}" stroke="{INK}" stroke-width="1.5" stroke-linejoin="round"/>\n')
        out.append(f'  <path d="{glyph_path(rank, 14.8, 25, 2.6)}" fill="none" stroke="{col}" stroke-width="3.2" stroke-linecap="round" stroke-linejoin="round"/>\n')
    else:
        out.append(f'  <g fill="{col}" stroke="{INK}" stroke-width="1.2" stroke-linejoin="round">{suit_shape(suit, 22, 32, 7)}</g>\n')
    return card_frame("".join(out))


def joker(colour, name):
    out = [f'  <!-- The {name}: a jester\'s cap and a star, no suit. -->\n',
           f'  <rect x="1.5" y="1.5" width="{W - 3}" height="{H - 3}" rx="5" fill="{PAPER}"/>\n',
           f'  <path d="{glyph_path("J", 5, 5, 1.2)}" fill="none" stroke="{colour}" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>\n',
           f'  <path d="M8 40 Q10 22 20 20 Q30 22 32 40 Z" fill="{colour}" stroke="{INK}" stroke-width="1.8" stroke-linejoin="round"/>\n',
           f'  <path d="M8 40 Q4 30 7 22 M20 20 Q21 12 26 10 M32 40 Q37 30 34 22" fill="none" stroke="{colour}" stroke-width="4" stroke-linecap="round"/>\n',
           f'  <circle cx="7" cy="21" r="3" fill="{GOLD}" stroke="{INK}" stroke-width="1.5"/>\n',
           f'  <circle cx="27" cy="10" r="3" fill="{GOLD}" stroke="{INK}" stroke-width="1.5"/>\n',
           f'  <circle cx="34" cy="21" r="3" fill="{GOLD}" stroke="{INK}" stroke-width="1.5"/>\n',
           f'  <rect x="7" y="39" width="26" height="6" rx="3" fill="{GOLD}" stroke="{INK}" stroke-width="1.5"/>\n',
           f'  <path d="M20 47 L21.2 49.6 L24 50 L22 51.8 L22.4 54 L20 53 L17.6 54 L18 51.8 L16 50 L18.8 49.6 Z" fill="{colour}"/>\n']
    return card_frame("".join(out))


def back():
    out = ['  <!-- The back of every thrown card: red with a gold diamond, like the Gambler\'s trim. -->\n',
           f'  <rect x="1.5" y="1.5" width="{W - 3}" height="{H - 3}" rx="5" fill="{PAPER}"/>\n',
           f'  <rect x="5" y="5" width="{W - 10}" height="{H - 10}" rx="3" fill="#c62828"/>\n',
           '  <path d="M5 14 L14 5 M5 24 L24 5 M5 34 L34 5 M5 44 L35 14 M5 51 L35 21 M12 51 L35 28 M22 51 L35 38" stroke="#e57373" stroke-width="2"/>\n',
           f'  <path d="M20 15 L29 28 L20 41 L11 28 Z" fill="{GOLD}" stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>\n']
    return card_frame("".join(out))


def digit(ch):
    """A bean-count glyph: gold with a thick dark outline, to sit over the board."""
    cell = 4.0
    w = int(text_width(ch, cell) + 12) if ch != "万" else 34
    h = 36
    d = glyph_path(ch, 6 if ch != "万" else 9, 6, cell)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}" data-pivot="0.5 0.5">\n'
            f'  <!-- Bean-count glyph "{ch}": the first character of the file name is the character it draws. -->\n'
            f'  <path d="{d}" fill="none" stroke="{INK}" stroke-width="9" stroke-linecap="round" stroke-linejoin="round"/>\n'
            f'  <path d="{d}" fill="none" stroke="{GOLD}" stroke-width="4.2" stroke-linecap="round" stroke-linejoin="round"/>\n'
            f'  <path d="{d}" fill="none" stroke="#ffe082" stroke-width="1.4" stroke-linecap="round" stroke-linejoin="round" transform="translate(-0.8 -0.8)"/>\n'
            f'</svg>\n')


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    cards = "assets/art/cards/playing"
    for s, suit in enumerate(SUITS):
        for r, rank in enumerate(RANKS):
            write(f"{cards}/playing_card_{s * 13 + r:02d}.svg", face(suit, rank))
    write(f"{cards}/playing_card_52.svg", joker(BLACK, "black joker"))
    write(f"{cards}/playing_card_53.svg", joker(RED, "joker"))
    write(f"{cards}/playing_card_back.svg", back())
    for ch in "0123456789万":
        write(f"assets/art/numbers/{ch}_bean_digit.svg", digit(ch))


if __name__ == "__main__":
    main()
