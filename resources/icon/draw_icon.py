#!/usr/bin/env python3
"""Draws the program icon, a spiral-bound notepad sheet, in three sizes.

Writes talvex-16.xpm, talvex-32.xpm and talvex-48.xpm next to this script
and, when ImageMagick's convert is on the path, the matching PNG files.
Each size is laid out by hand (pixel positions below) rather than scaled,
so the small sizes stay crisp.
"""
import os
import shutil
import subprocess

# The colours used, all from the 16-colour VGA palette; '.' is transparent.
PALETTE = {
    '.': 'None', '#': '#000000', 'x': '#808080', 'w': '#FFFFFF', 'n': '#000080',
}


class Canvas:
    def __init__(self, size):
        self.size = size
        self.cells = [['.'] * size for _ in range(size)]

    def fill(self, x0, y0, x1, y1, key):
        for y in range(max(y0, 0), min(y1, self.size - 1) + 1):
            for x in range(max(x0, 0), min(x1, self.size - 1) + 1):
                self.cells[y][x] = key

    def frame(self, x0, y0, x1, y1, inside):
        self.fill(x0, y0, x1, y1, '#')
        self.fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, inside)

    def stamp(self, x, y, rows):
        for dy, row in enumerate(rows):
            for dx, key in enumerate(row):
                if key != ' ':
                    self.fill(x + dx, y + dy, x + dx, y + dy, key)

    def rows(self):
        return [''.join(r) for r in self.cells]


def to_xpm(name, rows):
    keys = [k for k in PALETTE if any(k in r for r in rows)]
    lines = ['/* XPM */', 'static const char *const %s[] = {' % name,
             '"%d %d %d 1",' % (len(rows[0]), len(rows), len(keys))]
    lines += ['"%s c %s",' % (k, PALETTE[k]) for k in keys]
    lines += ['"%s",' % r for r in rows]
    lines[-1] = lines[-1].rstrip(',')
    lines.append('};')
    return '\n'.join(lines) + '\n'


# One turn of the binding wire: it rises from its hole, arcs over the top
# edge of the sheet and runs down behind it (the grey part).
COIL_16 = [" # ",
           "# x",
           "# x",
           "###",
           "#  "]
COIL_32 = [" # ",
           "# x",
           "# x",
           "# x",
           "###",
           "#  ",
           "## "]
COIL_48 = [" ## ",
           "#  x",
           "#  x",
           "#  x",
           "#  x",
           "####",
           "#   ",
           "#   ",
           "##  "]

# size: (sheet box, shadow offset, coil, coil x positions, coil top,
#        text rows as (y, [(x0, x1), ...]), text line height)
LAYOUTS = {
    16: ((1, 3, 13, 14), 1, COIL_16, [2, 6, 10], 0,
         [(6, [(3, 5), (7, 11)]), (8, [(3, 4), (6, 11)]),
          (10, [(3, 7), (9, 11)]), (12, [(3, 4), (6, 9)])], 1),
    32: ((4, 5, 26, 30), 1, COIL_32, [6, 10, 14, 18, 22], 1,
         [(11, [(7, 11), (13, 16), (18, 23)]), (14, [(7, 9), (11, 17), (19, 22)]),
          (17, [(7, 12), (14, 18), (20, 22)]), (20, [(7, 10), (12, 14), (16, 21)]),
          (23, [(7, 13), (15, 19)]), (26, [(7, 8), (10, 14), (16, 19)])], 1),
    48: ((5, 8, 40, 45), 2, COIL_48, [8, 13, 18, 23, 28, 33], 3,
         [(16, [(10, 16), (19, 23), (26, 36)]), (21, [(10, 13), (16, 24), (27, 36)]),
          (26, [(10, 18), (21, 26), (29, 34)]), (31, [(10, 14), (17, 20), (23, 36)]),
          (36, [(10, 17), (20, 26), (29, 33)]), (41, [(10, 19), (22, 26)])], 2),
}


def draw_notepad(size):
    (x0, y0, x1, y1), shadow, coil, coil_xs, coil_top, text, height = LAYOUTS[size]
    c = Canvas(size)
    c.fill(x0 + shadow, y0 + shadow, x1 + shadow, y1 + shadow, 'x')
    c.frame(x0, y0, x1, y1, 'w')
    for x in coil_xs:
        c.stamp(x, coil_top, coil)
    for y, words in text:
        for wx0, wx1 in words:
            c.fill(wx0, y, wx1, y + height - 1, 'n')
    return c.rows()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    convert = shutil.which('convert')
    for size in sorted(LAYOUTS):
        base = os.path.join(here, 'talvex-%d' % size)
        with open(base + '.xpm', 'w') as f:
            f.write(to_xpm('talvex_%d_xpm' % size, draw_notepad(size)))
        if convert:
            # No time stamps, so that redrawing leaves unchanged files unchanged.
            subprocess.run([convert, base + '.xpm', '-strip',
                            '-define', 'png:exclude-chunks=date,time',
                            'PNG32:' + base + '.png'], check=True)


if __name__ == '__main__':
    main()
