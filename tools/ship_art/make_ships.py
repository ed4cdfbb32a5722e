#!/usr/bin/env python3
"""Writes data/sprites/fleet.sprite: the selectable ships 2..22 as pixel grids.

Each ship is drawn from a few choices (nose, hull width by row, wings, side
pods, engines), mirrored about its middle column, outlined and shaded with
light from the left, in the Red palette; the Blue copy is the same grid in
the Blue palette turned half a turn. The choices are fixed per ship, so the
file is the same on every run:  tools/ship_art/make_ships.py > data/sprites/fleet.sprite
"""
import random

W, H = 11, 12  # the shape, before its outline

def ship(seed, style):
    r = random.Random(seed)
    half = [0] * H
    nose = r.choice([2, 3, 4])
    body = r.choice([1, 1, 2])
    for y in range(H):
        half[y] = min(body, y * body // max(nose, 1)) if y < nose else body
    wing_top = r.randint(nose, 6)
    wing_len = r.randint(3, H - wing_top - 1)
    span = r.choice([3, 4, 5])
    sweep = style.get('sweep', r.choice(['back', 'flat', 'delta']))
    for i in range(wing_len):
        y = wing_top + i
        if sweep == 'back':
            w = body + min(span - body, 1 + i)
        elif sweep == 'delta':
            w = body + (span - body) * (i + 1) // wing_len
        else:
            w = span if i > 0 else body + 1
        half[y] = max(half[y], w)
    cells = set()
    for y in range(H):
        for dx in range(-half[y], half[y] + 1):
            cells.add((5 + dx, y))
    pods = style.get('pods', r.random() < 0.35)
    if pods:
        top = r.randint(3, 6)
        for y in range(top, min(H, top + r.randint(4, 7))):
            for x in (0, 10):
                cells.add((x, y))
        for x in range(1, 10):
            cells.add((x, min(H - 2, top + 3)))
    # engines: the bottom row keeps only nozzles
    nozzles = style.get('nozzles', r.choice([[3, 7], [5], [2, 5, 8], [4, 6]]))
    bottom = H - 1
    for x in range(W):
        if (x, bottom) in cells and x not in nozzles:
            cells.discard((x, bottom))
    for x in nozzles:
        cells.add((x, bottom))
        cells.add((x, bottom - 1))
    grid = [['.'] * (W + 2) for _ in range(H + 2)]
    for (x, y) in cells:
        grid[y + 1][x + 1] = 'h'
    # shading: left edge light, right edge shadow, a spine highlight
    for y in range(1, H + 1):
        xs = [x for x in range(W + 2) if grid[y][x] == 'h']
        if not xs:
            continue
        for x in xs:
            if grid[y][x - 1] == '.':
                grid[y][x] = 'l'
            elif grid[y][x + 1] == '.':
                grid[y][x] = 'd'
    for y in range(2, H):
        if grid[y][6] in 'hl' and r.random() < 0.5:
            grid[y][6] = 'l'
    # cockpit
    cy = max(2, nose)
    for y in (cy, cy + 1):
        if grid[y][6] != '.':
            grid[y][6] = 'c'
    if grid[cy][6] == 'c':
        grid[cy][6] = 'g'
    # accents: wing tips and nozzles
    for y in range(1, H + 1):
        row = grid[y]
        xs = [x for x in range(W + 2) if row[x] != '.']
        if xs and (max(xs) - min(xs)) >= 8:
            row[min(xs)] = 'y'
            row[max(xs)] = 'y'
    for x in nozzles:
        grid[H][x + 1] = 'a'
    # outline
    out = [row[:] for row in grid]
    for y in range(H + 2):
        for x in range(W + 2):
            if grid[y][x] != '.':
                continue
            near = any(0 <= y + dy < H + 2 and 0 <= x + dx < W + 2 and grid[y + dy][x + dx] != '.'
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            if near:
                out[y][x] = 'k'
    # symmetry: mirror the left half onto the right, keeping shading sides
    for y in range(H + 2):
        for x in range(7, W + 2):
            m = out[y][W + 1 - x]
            out[y][x] = {'l': 'd'}.get(m, m) if m != 'd' else 'd'
    return [''.join(row) for row in out]

NAMES = {}
print("# The selectable ships 2 to 22, drawn by tools/ship_art/make_ships.py (do not edit")
print("# by hand: change the script and write the file again). Red's copy points up in")
print("# Red's palette; Blue's is the same grid in Blue's palette, turned half a turn.")
print()
for n in range(2, 23):
    style = {}
    if n == 22:
        style = {'sweep': 'delta', 'pods': False, 'nozzles': [5]}
    rows = ship(1000 + n * 37, style)
    print(f"sprite ship_{n}")
    print("palette red")
    if n == 22:  # the Christmas ship: white hull, red and green trim
        print("color h #f4f7ff")
        print("color l #ffffff")
        print("color d #b8c4dc")
        print("color a #3cc46a")
        print("color y #ff4d5e")
    for row in rows:
        print(row)
    print()
    print(f"sprite ship_{n}_blue")
    print(f"from ship_{n}")
    print("palette blue")
    if n == 22:
        print("color h #f4f7ff")
        print("color l #ffffff")
        print("color d #b8c4dc")
    print("turn 180")
    print()
    print(f"sprite ship_{n}_flash")
    print(f"from ship_{n}")
    for c in "kdhlaycg":
        print(f"color {c} #ffffff")
    print()
print("# The ship of the player's own drawing until the editor paints it: an empty")
print("# frame in the custom ship's light cyan.")
print("sprite ship_custom")
print("color k #2a5566")
print("color c #afe7fe")
for row in ["......k......", ".....kck.....", "....kc.ck....", "...kc...ck...", "..kc.....ck..",
            ".kc.......ck.", "kc.........ck", "kc.........ck", "kc...ccc...ck", "kc..k...k..ck",
            "kckk.....kkck", "kk.........kk", "k...........k", "............."]:
    print(row)
print()
print("sprite ship_custom_blue")
print("from ship_custom")
print("turn 180")
print()
print("sprite ship_custom_flash")
print("from ship_custom")
print("color k #ffffff")
print("color c #ffffff")
