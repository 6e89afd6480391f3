"""Writes the archives the unzip tests extract: benign ones that the command-line
zipfile extractor serves as the oracle for, and hostile ones.

usage: make_archives.py <folder> <escape-name>
Every hostile archive holds "good.txt" and an entry that tries to write a file
named <escape-name> somewhere else.
"""
import pathlib
import stat
import struct
import sys
import warnings
import zipfile

out = pathlib.Path(sys.argv[1])
escape = sys.argv[2]
out.mkdir(parents=True, exist_ok=True)


def write(name, entries, compression=zipfile.ZIP_DEFLATED):
    """entries: (name, bytes or None for a folder, ZipInfo tweaks) tuples."""
    path = out / name
    with zipfile.ZipFile(path, "w", compression) as z:
        for entry in entries:
            entry_name, data = entry[0], entry[1]
            info = zipfile.ZipInfo(entry_name, date_time=(2020, 5, 17, 10, 30, 0))
            info.compress_type = compression
            if len(entry) > 2:
                entry[2](info)
            if data is None:
                info.external_attr = (0o40755 << 16) | 0x10
                z.writestr(info, b"")
            else:
                z.writestr(info, data)
    return path


def symlink(info):
    info.create_system = 3
    info.external_attr = (stat.S_IFLNK | 0o777) << 16


def patch_both_headers(path, entry_name, patch):
    """Calls patch(data, offset, central) for the local and the central header of an entry."""
    data = bytearray(path.read_bytes())
    with zipfile.ZipFile(path) as z:
        info = z.getinfo(entry_name)
    patch(data, info.header_offset, False)
    pos = data.find(b"PK\x01\x02")
    while pos >= 0:
        name_len = struct.unpack_from("<H", data, pos + 28)[0]
        if data[pos + 46:pos + 46 + name_len] == entry_name.encode():
            patch(data, pos, True)
            break
        pos = data.find(b"PK\x01\x02", pos + 4)
    path.write_bytes(bytes(data))


def set_encrypted(data, offset, central):
    flags_at = offset + (8 if central else 6)
    struct.pack_into("<H", data, flags_at, struct.unpack_from("<H", data, flags_at)[0] | 1)


def set_huge_size(data, offset, central):
    struct.pack_into("<I", data, offset + (24 if central else 22), 0xFFFFFFF0)


text = b"".join(b"line %d of a text that compresses\r\n" % i for i in range(2000))
binary = bytes(range(256)) * 64

# Benign archives.
benign = [
    ("Tavilo/", None),
    ("Tavilo/Tavilo.exe", binary),
    ("Tavilo/sub/deep/notes.txt", text),
    ("Tavilo/empty.dat", b""),
    ("empty folder/", None),
    ("top.txt", b"top"),
]
write("benign_deflated.zip", benign)
write("benign_stored.zip", benign, zipfile.ZIP_STORED)
write("benign_bzip2.zip", benign, zipfile.ZIP_BZIP2)
write("benign_vietnamese.zip", [("Tài liệu/Văn bản.txt", "Tiếng Việt".encode()), ("Đ.txt", b"d")])
write("benign_many.zip", [("many/f%03d.txt" % i, b"x" * i) for i in range(300)])
write("benign_folders_implied.zip", [("a/b/c/d.txt", b"deep"), ("a/e.txt", b"e")])
with zipfile.ZipFile(out / "benign_zip64.zip", "w", zipfile.ZIP_DEFLATED) as z:
    with z.open("big/zip64.bin", "w", force_zip64=True) as f:
        f.write(binary * 4)
    z.writestr("small.txt", b"small")

# Hostile archives: each also carries good.txt, which must still be extracted.
good = ("good.txt", b"good")
hostile = {
    "dotdot": [good, ("../" + escape, b"x")],
    "dotdot_deep": [good, ("a/../../" + escape, b"x")],
    "dotdot_backslash": [good, ("..\\" + escape, b"x")],
    "dotdot_folder": [good, ("../escape-folder/", None)],
    "rooted": [good, ("/tmp/" + escape, b"x")],
    "rooted_backslash": [good, ("\\" + escape, b"x")],
    "drive": [good, ("C:/" + escape, b"x")],
    "drive_relative": [good, ("c:" + escape, b"x")],
    "symlink": [good, ("link", b"/tmp", symlink), ("link/" + escape, b"x")],
    "symlink_file": [good, (escape, b"/etc/passwd", symlink)],
    "device": [good, ("CON", b"x"), ("sub/aux.txt", b"x")],
    "control": [good, ("a\x01b.txt", b"x"), ("pipe|name.txt", b"x"), ("stream.txt:alt", b"x")],
    "trailing_dot": [good, ("name.", b"x"), ("blank ", b"x")],
}
for name, entries in hostile.items():
    write("hostile_%s.zip" % name, entries)

p = write("hostile_encrypted.zip", [good, ("secret.txt", b"secret")], zipfile.ZIP_STORED)
patch_both_headers(p, "secret.txt", set_encrypted)
p = write("hostile_huge.zip", [good, ("huge.bin", b"\0" * 1000)])
patch_both_headers(p, "huge.bin", set_huge_size)

whole = write("hostile_truncated_src.zip", [good, ("more.txt", text)]).read_bytes()
(out / "hostile_truncated_half.zip").write_bytes(whole[: len(whole) // 2])
(out / "hostile_truncated_tail.zip").write_bytes(whole[:-10])
(out / "hostile_truncated_src.zip").unlink()
(out / "hostile_empty_file.zip").write_bytes(b"")

# A stored entry whose bytes were damaged after the CRC was taken.
p = write("bad_crc.zip", [("Tavilo.exe", b"new program bytes " * 100)], zipfile.ZIP_STORED)
data = bytearray(p.read_bytes())
data[data.find(b"new program") + 5] ^= 0xFF
p.write_bytes(bytes(data))

# Replace prompts: two files that the test places beforehand.
write("replace.zip", [("Tavilo/a.txt", b"new a"), ("Tavilo/b.txt", b"new b"), ("Tavilo/c.txt", b"new c")])

# The same name twice; one name in two letter cases.
with zipfile.ZipFile(out / "duplicates.zip", "w") as z:
    z.writestr("dup.txt", b"first")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        z.writestr("dup.txt", b"second")
write("case_duplicates.zip", [("Dup/dup.txt", b"first"), ("DUP/DUP.TXT", b"second")])

# Meant for a destination that already holds a link "out" leading elsewhere.
write("through_link.zip", [good, ("out/" + escape, b"x")])
