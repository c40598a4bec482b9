"""Makes the page's resources from the generated pictures, sounds and icon.

  pack.py GENERATED OUT [--bitrate KBPS]

writes into OUT:
- pictures.pack.gz: b"TWPK", a count, then per resource its kind, number,
  offset and size (little-endian 32-bit), then the files' bytes, gzip-compressed;
- sound-N.opus for every wave and sounds.json, their table in the order the
  page fetches them (the first music of a game first, then the cues), with each
  wave's length in milliseconds as the desktop counts it from the PCM;
- favicon.ico and icon-N.png, the window icon for the browser and home screens.
The same files give the same output, byte for byte (fixed Ogg serials, no
dates).
"""
import gzip
import json
import pathlib
import struct
import subprocess
import sys
import zlib

KINDS = {"bitmap": 2, "icon": 14, "wave": 100}
CORNER_MUSIC = 111  # a game starts on square 0, a corner
ICON_SIZES = (192, 512)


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


def wave_milliseconds(data):
    """The length the game waits for a cue: whole frames, rounded to the nearest ms."""
    rate = block = None
    at = 12
    while at + 8 <= len(data):
        tag, length = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        if tag == b"fmt ":
            rate, block = struct.unpack_from("<I", data, at + 12)[0], struct.unpack_from("<H", data, at + 20)[0]
        elif tag == b"data":
            frames = min(length, len(data) - at - 8) // block
            return (frames * 1000 + rate // 2) // rate
        at += 8 + length + (length & 1)
    raise ValueError("no data chunk")


def sound_order(number):
    if number == CORNER_MUSIC:
        return (0, number)
    return (1 if number >= 155 else 2, number)


def encode_sounds(waves, out, bitrate):
    table = []
    for path in sorted(waves, key=lambda p: sound_order(int(p.stem.split("_")[1]))):
        number = int(path.stem.split("_")[1])
        name = f"sound-{number}.opus"
        subprocess.run(["opusenc", "--quiet", "--bitrate", str(bitrate), "--comp", "10", "--serial", str(number),
                        "--padding", "0", str(path), str(out / name)], check=True, capture_output=True)
        table.append({"id": number, "file": name, "ms": wave_milliseconds(path.read_bytes()),
                      "bytes": (out / name).stat().st_size})
    (out / "sounds.json").write_text(json.dumps(table, separators=(",", ":")) + "\n")


def icon_rgba(ico):
    """The largest image of an icon file of 32-bit DIBs, as RGBA rows, top first."""
    count = struct.unpack_from("<H", ico, 4)[0]
    best = None
    for i in range(count):
        width, height, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
        width = width or 256
        if bits == 32 and (best is None or width > best[0]):
            best = (width, height or 256, offset)
    width, height, offset = best
    header = struct.unpack_from("<I", ico, offset)[0]
    pixels = ico[offset + header:]
    rows = []
    for y in range(height):
        row = pixels[(height - 1 - y) * width * 4:(height - y) * width * 4]
        rows.append(bytes(b for x in range(width) for b in (row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3])))
    return width, rows


def write_png(path, size, width, rows):
    """The icon scaled by a whole number, each pixel a square block, as the desktop draws it large."""
    scale = size // width
    lines = b"".join(b"\0" + b"".join(row[4 * (x // scale):4 * (x // scale) + 4] for x in range(size))
                     for row in rows for _ in range(scale))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
                     chunk(b"IDAT", zlib.compress(lines, 9)) + chunk(b"IEND", b""))


def main():
    generated, out = map(pathlib.Path, sys.argv[1:3])
    bitrate = int(sys.argv[4]) if len(sys.argv) > 4 and sys.argv[3] == "--bitrate" else 32
    out.mkdir(parents=True, exist_ok=True)
    files = sorted(generated.iterdir())
    pack([p for p in files if p.suffix in (".bmp", ".ico")], out / "pictures.pack.gz")
    encode_sounds([p for p in files if p.suffix == ".wav"], out, bitrate)
    ico = (generated / "icon_140.ico").read_bytes()
    (out / "favicon.ico").write_bytes(ico)
    width, rows = icon_rgba(ico)
    for size in ICON_SIZES:
        write_png(out / f"icon-{size}.png", size, width, rows)


if __name__ == "__main__":
    main()
