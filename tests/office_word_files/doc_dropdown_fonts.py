# Reads a Word 97 file on its own (python3-olefile for the compound file) and prints,
# for each drop-down form field of the main text, the headers and footers and the text
# boxes, the font
# of the character before it and of its begin mark, code, separator and end mark
# ("-" where the run gives no font), then the pages of character runs.
import struct
import sys

import olefile

ole = olefile.OleFileIO(sys.argv[1])
wd = ole.openstream('WordDocument').read()
flags = struct.unpack_from('<H', wd, 0x0A)[0]
table = ole.openstream('1Table' if flags & 0x0200 else '0Table').read()
csw = struct.unpack_from('<H', wd, 32)[0]
at = 34 + 2 * csw
cslw = struct.unpack_from('<H', wd, at)[0]
lw = struct.unpack_from('<%di' % cslw, wd, at + 2)
at += 2 + 4 * cslw
pairs = [struct.unpack_from('<II', wd, at + 2 + 8 * i) for i in range(60)]

fc, lcb = pairs[15]  # font table
count, extra = struct.unpack_from('<HH', table, fc)
fonts, at = [], fc + 4
for _ in range(count):
    size = table[at]
    fonts.append(table[at + 1 + 39:at + 1 + size].decode('utf-16le').split('\0')[0])
    at += 1 + size + extra

fc, lcb = pairs[33]  # pieces
at = fc
while table[at] == 1:
    at += 3 + struct.unpack_from('<H', table, at + 1)[0]
n = (struct.unpack_from('<I', table, at + 1)[0] - 4) // 12
cps = struct.unpack_from('<%dI' % (n + 1), table, at + 5)
pieces = []
for i in range(n):
    pfc = struct.unpack_from('<I', table, at + 5 + 4 * (n + 1) + 8 * i + 2)[0]
    compressed = bool(pfc & 0x40000000)
    pfc &= ~0x40000000
    pieces.append((cps[i], cps[i + 1], pfc // 2 if compressed else pfc, 1 if compressed else 2))

fc, lcb = pairs[12]  # runs
n = (lcb - 4) // 8
numbers = [pn & 0x3FFFFF for pn in struct.unpack_from('<%dI' % n, table, fc + 4 * (n + 1))]
runs = []
for number in numbers:
    page = wd[number * 512:(number + 1) * 512]
    crun = page[511]
    bounds = struct.unpack_from('<%dI' % (crun + 1), page, 0)
    for k in range(crun):
        o = page[4 * (crun + 1) + k] * 2
        runs.append((bounds[k], bounds[k + 1], page[o + 1:o + 1 + page[o]] if o else b''))


def font_at(cp):
    byte = next(f + (cp - a) * w for a, b, f, w in pieces if a <= cp < b)
    grpprl = next(g for a, b, g in runs if a <= byte < b)
    font, i = '-', 0
    while i < len(grpprl):
        sprm = struct.unpack_from('<H', grpprl, i)[0]
        size = {0: 1, 1: 1, 2: 2, 3: 4, 4: 2, 5: 2, 7: 3}.get(sprm >> 13)
        if size is None:
            size = 1 + grpprl[i + 2]
        if sprm == 0x4A4F:
            font = fonts[struct.unpack_from('<H', grpprl, i + 2)[0]]
        i += 2 + size
    return font


stories = (('main', 16, 0), ('header', 17, lw[3] + lw[4]),
           ('textbox', 57, lw[3] + lw[4] + lw[5] + lw[7] + lw[8]))
for name, index, start in stories:
    fc, lcb = pairs[index]
    if lcb == 0:
        continue
    n = (lcb - 4) // 6
    marks = struct.unpack_from('<%dI' % (n + 1), table, fc)
    fld = table[fc + 4 * (n + 1):fc + lcb]
    begin = None
    for i in range(n):
        kind, cp = fld[2 * i] & 0x1F, start + marks[i]
        if kind == 0x13 and fld[2 * i + 1] == 83:
            begin = cp
        elif kind == 0x14 and begin is not None:
            separator = cp
        elif kind == 0x15 and begin is not None:
            code = sorted({font_at(c) for c in range(begin + 1, separator)})
            print(name, 'before=' + font_at(begin - 1), 'begin=' + font_at(begin),
                  'code=' + ','.join(code), 'separator=' + font_at(separator),
                  'end=' + font_at(cp))
            begin = None
print('pages', *numbers)
