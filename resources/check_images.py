#!/usr/bin/env python3
"""Checks the program's XPM images.

Every XPM under this folder must be well formed (header, colour table and
pixel rows agree), use only the 16 VGA colours or None, and have its
expected size: 16 x 16 in images/, N x N for icon/talvex-N.xpm. Every XPM
must also be listed in talvex.qrc, and every file the .qrc lists must exist.

Usage: check_images.py [file.xpm ...]   (no arguments: check everything)
Exits with status 1 if any check fails.
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))

VGA = {
    '#000000', '#800000', '#008000', '#808000', '#000080', '#800080',
    '#008080', '#C0C0C0', '#808080', '#FF0000', '#00FF00', '#FFFF00',
    '#0000FF', '#FF00FF', '#00FFFF', '#FFFFFF',
}


def c_strings(text):
    text = re.sub(r'/\*.*?\*/', '', text, flags=re.S)
    return re.findall(r'"((?:[^"\\]|\\.)*)"', text)


def expected_size(path):
    rel = os.path.relpath(path, HERE).replace(os.sep, '/')
    if rel.startswith('images/'):
        return 16
    m = re.fullmatch(r'icon/talvex-(\d+)\.xpm', rel)
    return int(m.group(1)) if m else None


def parse_colours(entries, cpp):
    """Returns (keys, errors) for the colour table."""
    keys, errors = set(), []
    for entry in entries:
        key, rest = entry[:cpp], entry[cpp:].split()
        if len(rest) != 2 or rest[0] != 'c':
            errors.append('colour entry %r: expected "<key> c <colour>"' % entry)
            continue
        value = rest[1]
        if value.lower() != 'none' and value.upper() not in VGA:
            errors.append('colour %s (key %r) is not a VGA colour written as #RRGGBB'
                          % (value, key))
        if key in keys:
            errors.append('key %r defined twice' % key)
        keys.add(key)
    return keys, errors


def check_pixels(rows, keys, width, cpp):
    errors = []
    for y, row in enumerate(rows):
        if len(row) != width * cpp:
            errors.append('row %d has %d characters, expected %d' % (y, len(row), width * cpp))
            continue
        undefined = {row[i:i + cpp] for i in range(0, len(row), cpp)} - keys
        if undefined:
            errors.append('row %d uses undefined keys %s' % (y, sorted(undefined)))
    return errors


def check_xpm(path):
    with open(path) as f:
        strings = c_strings(f.read())
    if not strings:
        return ['no XPM data']
    try:
        width, height, ncolours, cpp = (int(v) for v in strings[0].split()[:4])
    except ValueError:
        return ['bad header %r' % strings[0]]
    errors = []
    size = expected_size(path)
    if size is not None and (width, height) != (size, size):
        errors.append('size %dx%d, expected %dx%d' % (width, height, size, size))
    colours = strings[1:1 + ncolours]
    rows = strings[1 + ncolours:]
    if len(rows) != height:
        errors.append('%d pixel rows, header says %d' % (len(rows), height))
    keys, colour_errors = parse_colours(colours, cpp)
    errors += colour_errors
    errors += check_pixels(rows, keys, width, cpp)
    return errors


def check_qrc(xpms):
    qrc = os.path.join(HERE, 'talvex.qrc')
    listed = {os.path.normpath(os.path.join(HERE, e.text.strip()))
              for e in ET.parse(qrc).getroot().iter('file')}
    errors = ['talvex.qrc lists missing file %s' % os.path.relpath(p, HERE)
              for p in sorted(listed) if not os.path.isfile(p)]
    errors += ['%s is not listed in talvex.qrc' % os.path.relpath(p, HERE)
               for p in sorted(xpms) if os.path.normpath(p) not in listed]
    return errors


def all_xpms():
    found = []
    for root, _, files in os.walk(HERE):
        found += [os.path.join(root, f) for f in files if f.endswith('.xpm')]
    return sorted(found)


def main(args):
    paths = [os.path.abspath(a) for a in args] or all_xpms()
    failed = False
    for path in paths:
        errors = check_xpm(path)
        failed |= bool(errors)
        print('%s: %s' % (os.path.relpath(path, HERE), 'FAIL' if errors else 'ok'))
        for e in errors:
            print('    ' + e)
    if not args:
        for e in check_qrc(paths):
            failed = True
            print('talvex.qrc: ' + e)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
