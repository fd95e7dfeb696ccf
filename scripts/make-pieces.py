#!/usr/bin/env python3
"""Makes the board window's piece images from the chess glyphs of the DejaVu Sans font.

For each of the nine board sizes and each piece, four one-bit images (XBM layout: rows of whole
bytes, lowest bit leftmost) of the size's image width:
  group 0: Black piece, painted white: the piece's shape widened by a pixel (a light rim)
  group 1: Black piece, painted black: the solid glyph, its inner lines left open
  group 2: White piece, painted white: the piece's shape (its body)
  group 3: White piece, painted black: the outline glyph, its solid parts emptied to a rim so
           that the body shows white, and lines that touch only at corners joined
Glyphs are drawn four times larger with ImageMagick, and every image is reduced from there.
Writes src/gui/piece_images.cpp. Run from anywhere:  scripts/make-pieces.sh
"""
import os
import subprocess
import sys

CONVERT = "/usr/bin/convert"
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SIZES = [108, 95, 80, 72, 64, 54, 45, 37, 29]
# pawn, knight, bishop, rook, queen, king: the White (outline) glyphs; the Black (solid) ones
# follow six code points later.
WHITE_GLYPHS = [0x2659, 0x2658, 0x2657, 0x2656, 0x2655, 0x2654]
SCALE = 4
# In the White pieces' outline glyphs, parts thicker than 2 * DEPTH + 1 (DEPTH and RIM are
# shares of the large image's size) are emptied down to a rim RIM wide.
DEPTH = 0.027
RIM = 0.02


def render(code, point, canvas):
    """The glyph drawn black on white, centred on a canvas x canvas square: rows of booleans."""
    out = subprocess.run(
        [CONVERT, "-size", f"{canvas}x{canvas}", "xc:white", "-font", FONT,
         "-pointsize", str(point), "-fill", "black", "-gravity", "center",
         "-annotate", "+0+0", chr(code), "-colorspace", "Gray", "-threshold", "50%",
         "-compress", "none", "pbm:-"],
        check=True, capture_output=True).stdout.decode("ascii").split()
    assert out[0] == "P1"
    w, h = int(out[1]), int(out[2])
    bits = out[3:]
    if len(bits) == 1 or len(bits) < w * h:  # digits may run together
        bits = list("".join(bits))
    return [[bits[y * w + x] == "1" for x in range(w)] for y in range(h)]


def bbox(img):
    ys = [y for y, row in enumerate(img) if any(row)]
    xs = [x for x in range(len(img[0])) if any(row[x] for row in img)]
    return min(xs), min(ys), max(xs), max(ys)


def exterior(img):
    """Cells connected to the border through empty cells."""
    h, w = len(img), len(img[0])
    out = [[False] * w for _ in range(h)]
    stack = [(x, y) for x in range(w) for y in (0, h - 1)] + \
            [(x, y) for y in range(h) for x in (0, w - 1)]
    while stack:
        x, y = stack.pop()
        if x < 0 or y < 0 or x >= w or y >= h or out[y][x] or img[y][x]:
            continue
        out[y][x] = True
        stack += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]
    return out


def reduce(img, x0, y0, size, share):
    """A size x size image from the SCALE-times larger one at (x0, y0): a pixel is set when at
    least share of its block is set."""
    need = share * SCALE * SCALE
    out = []
    for y in range(size):
        row = []
        for x in range(size):
            n = 0
            for dy in range(SCALE):
                line = img[y0 + y * SCALE + dy] if 0 <= y0 + y * SCALE + dy < len(img) else None
                if line is None:
                    continue
                for dx in range(SCALE):
                    xx = x0 + x * SCALE + dx
                    if 0 <= xx < len(line) and line[xx]:
                        n += 1
            row.append(n >= need)
        out.append(row)
    return out


def chess_distance(inside):
    """For each cell, the chessboard distance to the nearest cell outside the set (0 outside);
    the border of the image counts as outside. Two passes: from the top left, each cell takes
    its neighbours above and to the left into account, then from the bottom right those below
    and to the right."""
    h, w = len(inside), len(inside[0])
    d = [[h + w if cell else 0 for cell in row] for row in inside]
    for ys, xs, step in ((range(h), range(w), -1), (range(h - 1, -1, -1), range(w - 1, -1, -1), 1)):
        for y in ys:
            near = d[y + step] if 0 <= y + step < h else None
            row = d[y]
            for x in xs:
                if not row[x]:
                    continue
                v = row[x + step] + 1 if 0 <= x + step < w else 1
                if near is None:
                    v = 1
                else:
                    for xx in (x - 1, x, x + 1):
                        n = near[xx] + 1 if 0 <= xx < w else 1
                        if n < v:
                            v = n
                if v < row[x]:
                    row[x] = v
    return d


def hollow(img, depth, band):
    """The glyph with every region thicker than 2 * depth + 1 emptied down to a rim of band
    cells: the outline glyphs fill some parts solid (the bishop's head, the rook's battlements,
    the pawn's foot), which would paint a White piece half black. Thinner strokes stay whole."""
    inner = chess_distance(img)
    core = [[v > depth for v in row] for row in inner]
    if not any(any(row) for row in core):
        return img
    to_core = chess_distance([[not c for c in row] for row in core])
    return [[cell and far > depth - band for cell, far in zip(row, far_row)]
            for row, far_row in zip(img, to_core)]


def bridge_corners(img):
    """Joins black cells that touch only at a corner by setting one of the two cells between
    them, so that a thin diagonal line reads as one stroke instead of a row of dots."""
    h, w = len(img), len(img[0])
    out = [row[:] for row in img]
    for y in range(h - 1):
        for x in range(w - 1):
            a, b, c, d = out[y][x], out[y][x + 1], out[y + 1][x], out[y + 1][x + 1]
            if a and d and not b and not c:
                out[y + 1][x] = True
            elif b and c and not a and not d:
                out[y + 1][x + 1] = True
    return out


def widen(img):
    h, w = len(img), len(img[0])
    return [[any(img[yy][xx] for yy in range(max(0, y - 1), min(h, y + 2))
                 for xx in range(max(0, x - 1), min(w, x + 2)))
             for x in range(w)] for y in range(h)]


def xbm_bytes(img):
    out = []
    for row in img:
        for start in range(0, len(row), 8):
            b = 0
            for i, bit in enumerate(row[start:start + 8]):
                if bit:
                    b |= 1 << i
            out.append(b)
    return out


def white_outline(glyph, box, hi):
    """The black mask of a White piece, drawn large: the outline glyph with its solid parts
    emptied to a rim about as wide as its strokes."""
    x0, y0, x1, y1 = box[0] - 2, box[1] - 2, box[2] + 3, box[3] + 3
    part = [row[x0:x1] for row in glyph[y0:y1]]
    part = hollow(part, round(DEPTH * hi), round(RIM * hi))
    out = [row[:] for row in glyph]
    for y, row in enumerate(part):
        out[y0 + y][x0:x1] = row
    return out


def make_size(size):
    hi = size * SCALE
    canvas = hi * 2
    # Scale the font so that the tallest or widest glyph fills 92% of the image.
    point = hi
    for _ in range(2):
        boxes = [bbox(render(c, point, canvas)) for c in WHITE_GLYPHS]
        extent = max(max(b[2] - b[0], b[3] - b[1]) + 1 for b in boxes)
        point = point * 0.92 * hi / extent
    point = round(point, 1)
    outline = [render(c, point, canvas) for c in WHITE_GLYPHS]
    solid = [render(c + 6, point, canvas) for c in WHITE_GLYPHS]
    boxes = [bbox(o) for o in outline]
    outlined = [white_outline(o, b, hi) for o, b in zip(outline, boxes)]
    top = min(b[1] for b in boxes)
    bottom = max(b[3] for b in boxes)
    y0 = (top + bottom + 1) // 2 - hi // 2  # one base line for every piece
    groups = [[], [], [], []]
    for p in range(6):
        b = boxes[p]
        x0 = (b[0] + b[2] + 1) // 2 - hi // 2
        both = [[o or s for o, s in zip(ro, rs)] for ro, rs in zip(outline[p], solid[p])]
        ext = exterior(both)
        shape = [[not e for e in row] for row in ext]
        body = reduce(shape, x0, y0, size, 0.5)
        groups[0].append(widen(body))
        groups[1].append(reduce(solid[p], x0, y0, size, 0.5))
        groups[2].append(body)
        groups[3].append(bridge_corners(reduce(outlined[p], x0, y0, size, 0.3)))
    return [img for g in groups for img in g]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = os.path.join(root, "src", "gui", "piece_images.cpp")
    lines = [
        "// Generated by scripts/make-pieces.sh from the chess glyphs of the DejaVu Sans font",
        "// (Bitstream Vera licence; DejaVu changes in the public domain). Do not edit.",
        '#include "gui/piece_images.h"',
        "",
        "namespace {",
        "",
    ]
    names = []
    for row, size in enumerate(SIZES):
        print(f"size {size}", file=sys.stderr)
        for i, img in enumerate(make_size(size)):
            name = f"bits_{row}_{i // 6}_{i % 6}"
            names.append(name)
            data = xbm_bytes(img)
            lines.append(f"const unsigned char {name}[] = {{")
            for k in range(0, len(data), 16):
                lines.append("  " + ", ".join(f"0x{v:02x}" for v in data[k:k + 16]) + ",")
            lines.append("};")
    lines += ["", "}  // namespace", "", "const piece_image_set builtInBits[9] = {"]
    for row, size in enumerate(SIZES):
        lines.append(f"  {{{size}, {{")
        for k in range(0, 24, 4):
            lines.append("    " + ", ".join(names[row * 24 + k:row * 24 + k + 4]) + ",")
        lines.append("  }},")
    lines.append("};")
    with open(target + ".tmp", "w") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(target + ".tmp", target)


if __name__ == "__main__":
    main()
