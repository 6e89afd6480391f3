"""Writes the files the resource tests embed into their program."""
import pathlib
import random
import sys

out = pathlib.Path(sys.argv[1])
rng = random.Random(16)
(out / "bytes.bin").write_bytes(bytes(range(256)) + rng.randbytes(70001))
(out / "empty.bin").write_bytes(b"")
(out / "with blank.dat").write_bytes(b"MZ\x00\x01 odd-sized\r\n")
