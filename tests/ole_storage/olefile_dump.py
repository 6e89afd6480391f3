#!/usr/bin/env python3
"""Lists a compound file as an independent reader (olefile) sees it.

One line per storage ("storage PATH"), per stream ("stream PATH SIZE CRC32") and per
property of the SummaryInformation set ("prop ID KIND VALUE"). Paths join names with
"/"; names and 8-bit strings are printed as hex of their Latin-1 bytes, wide strings
as hex of their UTF-16LE units, so the C++ side can compare without a JSON parser.
olefile gives file times (with convert_time=False) in whole seconds since 1601 and
keeps the terminating NUL of wide strings; both are printed as olefile gives them.
"""
import sys
import zlib

import olefile


def hexname(name):
    return name.encode("latin-1", errors="replace").hex()


def main(path):
    ole = olefile.OleFileIO(path)
    lines = []
    for entry in ole.listdir(streams=True, storages=True):
        name = "/".join(hexname(part) for part in entry)
        if ole.get_type(entry) == olefile.STGTY_STORAGE:
            lines.append("storage %s" % name)
        else:
            data = ole.openstream(entry).read()
            lines.append("stream %s %d %08x" % (name, len(data), zlib.crc32(data) & 0xFFFFFFFF))
    if ole.exists("\x05SummaryInformation"):
        props = ole.getproperties("\x05SummaryInformation", convert_time=False)
        for pid in sorted(props):
            value = props[pid]
            if isinstance(value, bool):
                lines.append("prop %d b %d" % (pid, int(value)))
            elif isinstance(value, int):
                lines.append("prop %d i %d" % (pid, value))
            elif isinstance(value, bytes):
                lines.append("prop %d s %s" % (pid, value.hex()))
            elif isinstance(value, str):
                lines.append("prop %d w %s" % (pid, value.encode("utf-16-le").hex()))
            else:
                lines.append("prop %d ? %r" % (pid, value))
    ole.close()
    print("\n".join(sorted(lines)))


if __name__ == "__main__":
    main(sys.argv[1])
