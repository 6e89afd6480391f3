#!/usr/bin/env python3
"""Writes one of Setup's archives: the folder <folder> under <stage> as a ZIP file
with a folder entry and its files in name order, fixed entry times and no extra
fields (so that every reader sees the same local and central headers).

    make_zip.py <archive> <stage> <folder>
"""
import os
import sys
import zipfile

archive, stage, folder = sys.argv[1:4]
stamp = (2004, 8, 1, 0, 0, 0)
with zipfile.ZipFile(archive + ".part", "w", zipfile.ZIP_DEFLATED) as out:
    entry = zipfile.ZipInfo(folder + "/", stamp)
    entry.external_attr = (0o40755 << 16) | 0x10
    out.writestr(entry, b"")
    for name in sorted(os.listdir(os.path.join(stage, folder))):
        path = os.path.join(stage, folder, name)
        entry = zipfile.ZipInfo(folder + "/" + name, stamp)
        entry.compress_type = zipfile.ZIP_DEFLATED
        mode = 0o755 if os.access(path, os.X_OK) else 0o644
        entry.external_attr = (0o100000 | mode) << 16
        with open(path, "rb") as data:
            out.writestr(entry, data.read())
os.replace(archive + ".part", archive)
