#!/usr/bin/env python3
"""Writes data/sprites/backgrounds.sprite: the background patterns and the
soft blur glow. Tiles are 16 x 16 and repeat across the arena; the three
scenes (nebula, pitch, moon) are 27 x 48 and stretch over it. Greys only:
each background tints its pattern dark.
   tools/ship_art/make_backgrounds.py > data/sprites/backgrounds.sprite
"""
import math
import random

def grid(w, h):
    return [['.'] * w for _ in range(h)]

def emit(name, g):
    print(f"sprite {name}")
    for row in g:
        print(''.join(row))
    print()

def tile(fn):
    g = grid(16, 16)
    for y in range(16):
        for x in range(16):
            c = fn(x, y)
            if c:
                g[y][x] = c
    return g

print("# Background patterns (16 x 16 tiles) and scenes (27 x 48, stretched), and the")
print("# soft glow of the blur layers. Written by tools/ship_art/make_backgrounds.py.")
print("palette grey")
print()
r = random.Random(7)
stars = grid(16, 16)
for _ in range(9):
    stars[r.randrange(16)][r.randrange(16)] = r.choice('msA')
stars[4][11] = 'w'
stars[3][11] = stars[5][11] = stars[4][10] = stars[4][12] = 'A'
emit("bg_stars", stars)
emit("bg_stripes", tile(lambda x, y: 'm' if (x + y) % 8 < 2 else None))
emit("bg_shock", tile(lambda x, y: 'm' if abs(((x % 8) - 4)) == (y % 8) // 2 else None))
emit("bg_waves", tile(lambda x, y: 'm' if (y % 8) == int(round(3 + 2.4 * math.sin(x / 16 * 2 * math.pi))) else None))
emit("bg_arrows", tile(lambda x, y: 'm' if ((y + abs(x % 8 - 4)) % 8) == 0 else None))
emit("bg_classic", tile(lambda x, y: 'm' if x == 0 or y == 0 else ('s' if x == 8 and y == 8 else None)))
emit("bg_scale", tile(lambda x, y: 'm' if abs(math.hypot((x % 8) - 4, (y % 8) - 8) - 4) < 0.6 else None))
emit("bg_wiggly", tile(lambda x, y: 'm' if (x % 8) == int(round(3 + 2 * math.sin((y + (x // 8) * 4) / 16 * 4 * math.pi))) else None))
emit("bg_pyramid", tile(lambda x, y: 'm' if (y == 15) or (abs(x - 8) == (y + 1) // 2 and y < 16) else None))
emit("bg_crystal", tile(lambda x, y: ('m' if abs(x - 8) + abs(y - 8) == 6 else ('s' if abs(x - 8) + abs(y - 8) == 3 else None))))
snow = grid(16, 16)
for (cx, cy) in ((4, 4), (12, 11)):
    for d in range(-2, 3):
        snow[cy][cx + d] = 'l'
        snow[cy + d][cx] = 'l'
    snow[cy][cx] = 'w'
for _ in range(5):
    snow[r.randrange(16)][r.randrange(16)] = 's'
emit("bg_snow", snow)

# Scenes, stretched over the arena.
def scene(fn):
    g = grid(27, 48)
    for y in range(48):
        for x in range(27):
            c = fn(x, y)
            if c:
                g[y][x] = c
    return g

def nebula(x, y):
    v = (math.sin(x * 0.35 + y * 0.12) + math.sin(y * 0.21 - x * 0.1) + math.sin((x + y) * 0.07)) / 3
    n = r.random()
    if n < 0.012:
        return 'w'
    if v > 0.55:
        return 'm'
    if v > 0.3:
        return 's'
    if v > 0.1 and (x + y) % 2 == 0:
        return 'C'
    return None
emit("bg_nebula", scene(nebula))

def pitch(x, y):
    if x in (1, 25) or y in (1, 46) or y == 24:
        return 'm'
    if abs(math.hypot(x - 13, (y - 24) * 1.0) - 5) < 0.5:
        return 'm'
    if 7 <= x <= 19 and y in (8, 39):
        return 's'
    if x in (7, 19) and (1 <= y <= 8 or 39 <= y <= 46):
        return 's'
    return None
emit("bg_pitch", scene(pitch))

def moon(x, y):
    d = math.hypot(x - 18, y - 12)
    if d < 5:
        return 'l' if math.hypot(x - 16, y - 11) > 2 else 'm'
    if d < 6.5:
        return 'B'
    for (bx, by) in ((6, 8), (10, 20), (4, 33), (20, 38)):
        if y == by and abs(x - bx) <= 2 and abs(x - bx) != 1:
            return 's'
        if y == by - 1 and abs(x - bx) == 1:
            return 's'
    if y > 43:
        return 's' if (x * 7 + y * 3) % 5 < 3 else 'm'
    return None
emit("bg_moon", scene(moon))

# The glow of the blur layers: white, fading in eight steps towards the rim.
levels = "12345678"
print("sprite blur_glow")
for i, c in enumerate(levels):
    print(f"color {c} #ffffff{int(255 * (1 - i / 8) ** 2 * 0.5):02x}")
for y in range(32):
    row = ''
    for x in range(32):
        d = math.hypot(x - 15.5, y - 15.5) / 16
        row += levels[min(7, int(d * 8))] if d < 1 else '.'
    print(row)
print()
