"""Packs the generated pictures and sounds for the page, gzip-compressed.

A pack is b"TWPK", a count, then per resource its kind, number, offset and
size (little-endian 32-bit), then the files' bytes. The same files give the
same packs, byte for byte.
"""
import gzip
import pathlib
import struct
import sys

KINDS = {"bitmap": 2, "icon": 14, "wave": 100}


def pack(paths, out):
    rows, blobs = [], []
    offset = 8 + 16 * len(paths)
    for path in paths:
        kind, number = path.stem.split("_")
        data = path.read_bytes()
        rows.append(struct.pack("<4I", KINDS[kind], int(number), offset, len(data)))
        blobs.append(data)
        offset += len(data)
    raw = b"TWPK" + struct.pack("<I", len(paths)) + b"".join(rows) + b"".join(blobs)
    out.write_bytes(gzip.compress(raw, compresslevel=9, mtime=0))


def main():
    generated, pictures, sounds = map(pathlib.Path, sys.argv[1:4])
    files = sorted(generated.iterdir())
    pack([p for p in files if p.suffix in (".bmp", ".ico")], pictures)
    pack([p for p in files if p.suffix == ".wav"], sounds)


if __name__ == "__main__":
    main()
