# Prints what an .xls file's own records say, read without the office: per worksheet
# its header and footer strings, and the font of each number cell.
#   HEADER <sheet> <text>   FOOTER <sheet> <text>   NUMBER <sheet> <row> <column> <font>
import struct
import sys

import olefile


def unicode_string(data, offset, length_size):
    count = struct.unpack_from("<H" if length_size == 2 else "<B", data, offset)[0]
    offset += length_size
    flags = data[offset]
    offset += 1
    if flags & 1:
        return data[offset:offset + 2 * count].decode("utf-16-le")
    return data[offset:offset + count].decode("latin-1")


stream = olefile.OleFileIO(sys.argv[1]).openstream("Workbook").read()
fonts, formats, sheet, pos = [], [], 0, 0
while pos + 4 <= len(stream):
    kind, size = struct.unpack_from("<HH", stream, pos)
    data = stream[pos + 4:pos + 4 + size]
    pos += 4 + size
    if kind == 0x0809 and struct.unpack_from("<H", data, 2)[0] == 0x0010:
        sheet += 1
    elif kind == 0x0031:
        fonts.append(unicode_string(data, 14, 1))
    elif kind == 0x00E0:
        formats.append(struct.unpack_from("<H", data, 0)[0])
    elif kind in (0x0014, 0x0015) and size > 0:
        label = "HEADER" if kind == 0x0014 else "FOOTER"
        print(label, sheet, unicode_string(data, 0, 2))
    elif kind in (0x0203, 0x027E):
        row, column, xf = struct.unpack_from("<HHH", data, 0)
        font = formats[xf]
        font = font - 1 if font > 4 else font  # font 4 does not exist
        print("NUMBER", sheet, row + 1, column + 1, fonts[font])
