#!/usr/bin/env python3
"""Writes seed inputs for the ImageLoad fuzz target into the folder given: small PNGs of every colour type
(grey of 1 to 16 bits, palette with transparency, RGB, grey with alpha, RGBA, interlaced, with a gamma chunk)
and baseline JPEGs (grey, and colour with 2 x 2 subsampling), and the sample content's own pictures (every PNG
and JPEG file below content/), each after an options byte that picks the texture they load into, so that the
fuzzer starts inside the decoders.
Run by "./zorva fuzz ImageLoad", which writes them into build/fuzz/seeds/ImageLoad before each run."""
import os
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png(width, height, depth, colour, rows, extra=b"", interlace=0):
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    raw = b"".join(b"\0" + row for row in rows)
    if interlace:
        # 8-bit pixels of len(rows[0]) // width bytes, split into the seven passes.
        size = len(rows[0]) // width
        raw = b""
        for xs, ys, dx, dy in ADAM7:
            for y in range(ys, height, dy):
                pixels = [rows[y][x * size:(x + 1) * size] for x in range(xs, width, dx)]
                if pixels:
                    raw += b"\0" + b"".join(pixels)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"IDAT", zlib.compress(raw)) +
            chunk(b"IEND", b""))


def rows_of(width, height, channels, depth):
    bits = width * channels * depth
    size = (bits + 7) // 8
    return [bytes((x * 37 + y * 11) & 0xFF for x in range(size)) for y in range(height)]


def jpeg(components):
    """A baseline JPEG of one MCU whose blocks all have a zero DC difference and an end-of-block at once."""
    out = b"\xff\xd8"
    out += b"\xff\xdb" + struct.pack(">H", 67) + b"\x00" + b"\x01" * 64
    subsampled = components == 3
    size = 16 if subsampled else 8
    sof = struct.pack(">BHHB", 8, size, size, components)
    for i in range(components):
        sampling = 0x22 if (subsampled and i == 0) else 0x11
        sof += struct.pack(">BBB", i + 1, sampling, 0)
    out += b"\xff\xc0" + struct.pack(">H", 2 + len(sof)) + sof
    # DC table 0 and AC table 0: one code of length 1 each (category 0, end of block).
    for table in (0x00, 0x10):
        counts = bytes([1] + [0] * 15)
        body = bytes([table]) + counts + b"\x00"
        out += b"\xff\xc4" + struct.pack(">H", 2 + len(body)) + body
    sos = bytes([components]) + b"".join(bytes([i + 1, 0x00]) for i in range(components)) + b"\x00\x3f\x00"
    out += b"\xff\xda" + struct.pack(">H", 2 + len(sos)) + sos
    blocks = 6 if subsampled else 1
    bits = "00" * blocks
    bits += "1" * (-len(bits) % 8)
    out += bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    return out + b"\xff\xd9"


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    images = {
        "grey1": png(9, 5, 1, 0, rows_of(9, 5, 1, 1)),
        "grey4": png(7, 3, 4, 0, rows_of(7, 3, 1, 4)),
        "grey16": png(4, 4, 16, 0, rows_of(4, 4, 1, 16)),
        "palette": png(5, 4, 8, 3, rows_of(5, 4, 1, 8),
                       chunk(b"PLTE", bytes(i * 7 & 0xFF for i in range(256 * 3))) + chunk(b"tRNS", b"\x00\x80\xff")),
        "rgb": png(6, 6, 8, 2, rows_of(6, 6, 3, 8)),
        "greyalpha": png(3, 7, 8, 4, rows_of(3, 7, 2, 8)),
        "rgba": png(8, 8, 8, 6, rows_of(8, 8, 4, 8)),
        "rgba16": png(2, 3, 16, 6, rows_of(2, 3, 4, 16)),
        "interlaced": png(10, 10, 8, 6, rows_of(10, 10, 4, 8), interlace=1),
        "gamma": png(4, 2, 8, 2, rows_of(4, 2, 3, 8), chunk(b"gAMA", struct.pack(">I", 45455))),
        "jpeg-grey": jpeg(1),
        "jpeg-colour": jpeg(3),
    }
    content = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
    for folder_path, folders, files in os.walk(content):
        folders.sort()
        for name in sorted(files):
            if os.path.splitext(name)[1].lower() in (".png", ".jpg", ".jpeg"):
                path = os.path.join(folder_path, name)
                with open(path, "rb") as f:
                    images["content-" + os.path.relpath(path, content).replace(os.sep, "-")] = f.read()
    # Options: format index in bits 0-2, mip maps (8), readable (16), mark non-readable (32).
    for name, data in images.items():
        for options in (0x00, 0x09, 0x33):
            with open(os.path.join(folder, "%s-%02x" % (name, options)), "wb") as f:
                f.write(bytes([options]) + data)


if __name__ == "__main__":
    main()
