#!/usr/bin/env python3
"""Writes seed fonts for the FontFile fuzz target into the folder given: one small font of our own per face
format FreeType opens beside BDF (the BDF seed is a bitmap font kept in the folder): a PCF bitmap font, a Type 1
font (PFB), an OpenType font with CFF outlines and a TrueType font, each with the glyphs of "A", "g", "W", "1"
and the space. Every seed starts with the target's option byte (rendering mode and glyph-engine point size).
Use: python3 Tests/Fuzz/FontFileSeeds.py Tests/Fuzz/FontFileSeeds"""
import os
import struct
import sys

FAMILY = "Probe"
EM = 1000
ASCENT = 800
DESCENT = 200

# Advance and outer contour (font units, counter-clockwise) of each character.
GLYPHS = [
    (" ", 300, []),
    ("1", 500, [[(200, 0), (350, 0), (350, 700), (200, 700)]]),
    ("A", 700, [[(50, 0), (650, 0), (350, 700)]]),
    ("W", 900, [[(50, 700), (250, 0), (450, 400), (650, 0), (850, 700), (700, 700), (600, 300), (450, 650),
                 (300, 300), (200, 700)]]),
    ("g", 600, [[(100, -200), (500, -200), (500, 500), (100, 500)]]),
]


# ---------------------------------------------------------------------------------------------------- PCF
def pcf_font():
    """A 16-pixel bitmap font: properties, accelerators, metrics, bitmaps and encodings, least significant
    byte first, bits most significant first, rows padded to a byte."""
    lsb = "<"
    size = 16

    def raster(glyph):
        # The outline scaled to 16 pixels (baseline at row 13), filled by its box.
        _, advance, contours = glyph
        width = max(1, round(advance * size / EM))
        rows = [[0] * width for _ in range(size)]
        for contour in contours:
            xs = [round(x * size / EM) for x, _ in contour]
            ys = [round(y * size / EM) for _, y in contour]
            for row in range(size):
                y = 13 - row
                if min(ys) <= y < max(ys):
                    for x in range(max(0, min(xs)), min(width, max(xs))):
                        rows[row][x] = 1
        return width, rows

    def section(type_bit, fmt, body):
        return type_bit, fmt, struct.pack("<I", fmt) + body

    properties = [("FAMILY_NAME", FAMILY), ("WEIGHT_NAME", "Medium"), ("SLANT", "R"), ("PIXEL_SIZE", 16),
                  ("POINT_SIZE", 160), ("RESOLUTION_X", 75), ("RESOLUTION_Y", 75), ("FONT_ASCENT", 13),
                  ("FONT_DESCENT", 3), ("CHARSET_REGISTRY", "ISO10646"), ("CHARSET_ENCODING", "1")]
    strings = b""
    offsets = {}

    def atom(text):
        nonlocal strings
        if text not in offsets:
            offsets[text] = len(strings)
            strings += text.encode() + b"\0"
        return offsets[text]

    props = b""
    for name, value in properties:
        if isinstance(value, str):
            props += struct.pack(lsb + "iBi", atom(name), 1, atom(value))
        else:
            props += struct.pack(lsb + "iBi", atom(name), 0, value)
    pad = (4 - len(properties) % 4) % 4
    prop_body = struct.pack(lsb + "i", len(properties)) + props + b"\0" * pad + struct.pack(lsb + "i", len(strings))
    prop_body += strings

    rasters = [raster(g) for g in GLYPHS]
    metrics = b""
    bitmaps = b""
    glyph_offsets = []
    max_width = 0
    for width, rows in rasters:
        max_width = max(max_width, width)
        metrics += struct.pack(lsb + "hhhhhH", 0, width, width, 13, 3, 0)
        glyph_offsets.append(len(bitmaps))
        pitch = (width + 7) // 8
        for row in rows:
            bits = 0
            for x, on in enumerate(row):
                bits |= on << (pitch * 8 - 1 - x)
            bitmaps += bits.to_bytes(pitch, "big")
    metrics_body = struct.pack(lsb + "i", len(rasters)) + metrics
    bitmap_body = struct.pack(lsb + "i", len(rasters)) + b"".join(struct.pack(lsb + "i", o) for o in glyph_offsets)
    bitmap_body += struct.pack(lsb + "iiii", len(bitmaps), len(bitmaps), len(bitmaps), len(bitmaps)) + bitmaps

    bounds = struct.pack(lsb + "hhhhhH", 0, 1, 1, 13, 3, 0) + struct.pack(lsb + "hhhhhH", 0, max_width, max_width,
                                                                          13, 3, 0)
    accel_body = struct.pack(lsb + "BBBBBBBB", 1, 0, 0, 0, 1, 0, 0, 0) + struct.pack(lsb + "iii", 13, 3, 0) + bounds

    first, last = 0x20, 0x7E
    table = [0xFFFF] * (last - first + 1)
    for index, (char, _, _) in enumerate(GLYPHS):
        table[ord(char) - first] = index
    encoding_body = struct.pack(lsb + "hhhhh", first, last, 0, 0, 0) + b"".join(struct.pack(lsb + "H", i) for i in table)

    bitmap_format = 0x08  # most significant bit first, one-byte rows
    tables = [section(1 << 0, 0, prop_body), section(1 << 1, 0, accel_body), section(1 << 2, 0, metrics_body),
              section(1 << 3, bitmap_format, bitmap_body), section(1 << 5, 0, encoding_body)]
    offset = 8 + 16 * len(tables)
    header = b"\x01fcp" + struct.pack("<i", len(tables))
    data = b""
    for type_bit, fmt, body in tables:
        body += b"\0" * ((4 - len(body) % 4) % 4)
        header += struct.pack("<iiii", type_bit, fmt, len(body), offset + len(data))
        data += body
    return header + data


# ------------------------------------------------------------------------------------------------- Type 1
def t1_number(v):
    if -107 <= v <= 107:
        return bytes([v + 139])
    if 108 <= v <= 1131:
        v -= 108
        return bytes([(v >> 8) + 247, v & 0xFF])
    if -1131 <= v <= -108:
        v = -v - 108
        return bytes([(v >> 8) + 251, v & 0xFF])
    return b"\xff" + struct.pack(">i", v)


def encrypt(data, r):
    out = bytearray()
    for byte in data:
        cipher = byte ^ (r >> 8)
        r = ((cipher + r) * 52845 + 22719) & 0xFFFF
        out.append(cipher)
    return bytes(out)


def outline_charstring(head, contours, closepath):
    """Moves and lines of the contours after `head`, then endchar; the charstring number encoding is the same
    in Type 1 and Type 2, Type 1 closes each contour itself."""
    out = head
    x = y = 0
    for contour in contours:
        px, py = contour[0]
        out += t1_number(px - x) + t1_number(py - y) + b"\x15"  # rmoveto
        x, y = px, py
        for px, py in contour[1:]:
            out += t1_number(px - x) + t1_number(py - y) + b"\x05"  # rlineto
            x, y = px, py
        out += closepath
    return out + b"\x0e"  # endchar


def t1_charstring(advance, contours):
    return outline_charstring(t1_number(0) + t1_number(advance) + b"\x0d", contours, b"\x09")  # hsbw, closepath


def type1_font():
    names = {" ": "space", "1": "one", "A": "A", "W": "W", "g": "g"}
    encoding = "".join("dup %d /%s put\n" % (ord(c), names[c]) for c, _, _ in GLYPHS)
    clear = ("%%!PS-AdobeFont-1.0: %s-Regular 001.000\n"
             "12 dict begin\n"
             "/FontInfo 6 dict dup begin\n"
             "/FullName (%s Regular) readonly def\n"
             "/FamilyName (%s) readonly def\n"
             "/Weight (Regular) readonly def\n"
             "/ItalicAngle 0 def\n"
             "/UnderlinePosition -100 def\n"
             "/UnderlineThickness 50 def\n"
             "end readonly def\n"
             "/FontName /%s-Regular def\n"
             "/Encoding 256 array\n"
             "0 1 255 {1 index exch /.notdef put} for\n"
             "%s"
             "readonly def\n"
             "/PaintType 0 def\n"
             "/FontType 1 def\n"
             "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"
             "/FontBBox {0 -200 900 800} readonly def\n"
             "currentdict end\n"
             "currentfile eexec\n") % (FAMILY, FAMILY, FAMILY, FAMILY, encoding)

    def rd(data):
        data = encrypt(b"\0\0\0\0" + data, 4330)
        return b"%d RD " % len(data) + data

    subrs = [t1_number(3) + t1_number(0) + b"\x0c\x10\x0c\x11\x0c\x11\x0c\x21\x0b",  # flex end
             t1_number(0) + t1_number(1) + b"\x0c\x10\x0b", t1_number(0) + t1_number(2) + b"\x0c\x10\x0b", b"\x0b"]
    private = (b"dup /Private 9 dict dup begin\n"
               b"/RD {string currentfile exch readstring pop} executeonly def\n"
               b"/ND {noaccess def} executeonly def\n"
               b"/NP {noaccess put} executeonly def\n"
               b"/BlueValues [-10 0 700 710] def\n"
               b"/MinFeature {16 16} def\n"
               b"/password 5839 def\n"
               b"/lenIV 4 def\n"
               b"/Subrs 4 array\n")
    for i, subr in enumerate(subrs):
        private += b"dup %d " % i + rd(subr) + b" NP\n"
    private += b"ND\n2 index /CharStrings %d dict dup begin\n" % (len(GLYPHS) + 1)
    private += b"/.notdef " + rd(t1_number(0) + t1_number(500) + b"\x0d\x0e") + b" ND\n"
    for char, advance, contours in GLYPHS:
        private += b"/" + names[char].encode() + b" " + rd(t1_charstring(advance, contours)) + b" ND\n"
    private += (b"end\nend\nreadonly put\nnoaccess put\n"
                b"dup /FontName get exch definefont pop\nmark currentfile closefile\n")
    binary = encrypt(b"\0\0\0\0" + private, 55665)
    trailer = ("0" * 64 + "\n") * 8 + "cleartomark\n"

    def segment(kind, data):
        return b"\x80" + bytes([kind]) + struct.pack("<I", len(data)) + data

    return segment(1, clear.encode()) + segment(2, binary) + segment(1, trailer.encode()) + b"\x80\x03"


# ----------------------------------------------------------------------------------------- sfnt (OTF, TTF)
def checksum(data):
    data += b"\0" * ((4 - len(data) % 4) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def sfnt(version, tables):
    tags = sorted(tables)
    count = len(tags)
    power = 1
    while power * 2 <= count:
        power *= 2
    entry_selector = power.bit_length() - 1
    header = struct.pack(">4sHHHH", version, count, power * 16, entry_selector, count * 16 - power * 16)
    offset = 12 + 16 * count
    directory = b""
    body = b""
    head = 0
    for tag in tags:
        data = tables[tag]
        if tag == b"head":
            head = offset + len(body)
        directory += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * ((4 - len(data) % 4) % 4)
    font = bytearray(header + directory + body)
    # The head table's whole-font checksum adjustment.
    struct.pack_into(">I", font, head + 8, (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF)
    return bytes(font)


def common_tables(glyph_count, advances, bbox, index_to_loc=0):
    x_min, y_min, x_max, y_max = bbox
    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, EM, 0, 0, x_min, y_min,
                       x_max, y_max, 0, 8, 2, index_to_loc, 0)
    hhea = struct.pack(">Ihhh" + "H" + "hhh" + "hhh" + "hhhh" + "hH", 0x00010000, ASCENT, -DESCENT, 90,
                       max(advances), 0, 0, x_max, 1, 0, 0, 0, 0, 0, 0, 0, glyph_count)
    hmtx = b"".join(struct.pack(">Hh", a, 0) for a in advances)
    # cmap: one format 4 subtable (Windows, Unicode BMP), a segment per character and the closing one.
    codes = [(ord(c), i + 1) for i, (c, _, _) in enumerate(GLYPHS)]
    codes.sort()
    segments = [(code, code, glyph - code) for code, glyph in codes] + [(0xFFFF, 0xFFFF, 1)]
    n = len(segments)
    search = 1
    while search * 2 <= n:
        search *= 2
    sub = struct.pack(">HHHHHHH", 4, 16 + 8 * n, 0, 2 * n, 2 * search, search.bit_length() - 1, 2 * n - 2 * search)
    sub += b"".join(struct.pack(">H", e) for _, e, _ in segments) + b"\0\0"
    sub += b"".join(struct.pack(">H", s) for s, _, _ in segments)
    sub += b"".join(struct.pack(">h", ((d + 0x8000) & 0xFFFF) - 0x8000) for _, _, d in segments)
    sub += b"\0\0" * n
    cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub
    names = [(1, FAMILY), (2, "Regular"), (4, FAMILY + " Regular"), (6, FAMILY + "-Regular")]
    strings = b""
    records = b""
    for name_id, text in names:
        encoded = text.encode("utf-16-be")
        records += struct.pack(">HHHHHH", 3, 1, 0x409, name_id, len(encoded), len(strings))
        strings += encoded
    name = struct.pack(">HHH", 0, len(names), 6 + 12 * len(names)) + records + strings
    return {b"head": head, b"hhea": hhea, b"hmtx": hmtx, b"cmap": cmap, b"name": name}


def otf_font():
    def dict_int(v):
        if -107 <= v <= 107:
            return bytes([v + 139])
        return dict_offset(v)

    def dict_offset(v):
        return b"\x1d" + struct.pack(">i", v)  # always five bytes, so offsets can be laid out before they are known

    def index(items):
        if not items:
            return b"\0\0"
        offsets = [1]
        for item in items:
            offsets.append(offsets[-1] + len(item))
        return struct.pack(">HB", len(items), 4) + b"".join(struct.pack(">I", o) for o in offsets) + b"".join(items)

    # Type 2: the width comes first, before the first move or the end.
    charstrings = [t1_number(500) + b"\x0e"] + [outline_charstring(t1_number(a), c, b"") for _, a, c in GLYPHS]
    private = dict_int(0) + b"\x14" + dict_int(0) + b"\x15"  # defaultWidthX, nominalWidthX
    name_index = index([(FAMILY + "-Regular").encode()])
    string_index = index([])
    global_subrs = index([])

    def top(charstrings_offset, private_offset):
        return (dict_int(0) + dict_int(-200) + dict_int(900) + dict_int(800) + b"\x05" +  # FontBBox
                dict_offset(charstrings_offset) + b"\x11" +  # CharStrings
                dict_offset(len(private)) + dict_offset(private_offset) + b"\x12")  # Private

    top_length = len(index([top(0, 0)]))
    start = 4 + len(name_index) + top_length + len(string_index) + len(global_subrs)
    charstrings_index = index(charstrings)
    top_index = index([top(start, start + len(charstrings_index))])
    cff = b"\x01\x00\x04\x04" + name_index + top_index + string_index + global_subrs + charstrings_index + private
    glyph_count = len(charstrings)
    advances = [500] + [a for _, a, _ in GLYPHS]
    tables = common_tables(glyph_count, advances, (0, -200, 900, 800))
    tables[b"CFF "] = cff
    tables[b"maxp"] = struct.pack(">IH", 0x00005000, glyph_count)
    return sfnt(b"OTTO", tables)


def ttf_font():
    glyf = b""
    loca = [0]
    for contours in [[]] + [c for _, _, c in GLYPHS]:
        if contours:
            # TrueType's outer contours run clockwise.
            contours = [list(reversed(c)) for c in contours]
            points = [p for c in contours for p in c]
            xs = [x for x, _ in points]
            ys = [y for _, y in points]
            data = struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
            end = -1
            for c in contours:
                end += len(c)
                data += struct.pack(">H", end)
            data += struct.pack(">H", 0) + b"\x01" * len(points)  # no instructions; on-curve, word deltas
            x = y = 0
            for px, _ in points:
                data += struct.pack(">h", px - x)
                x = px
            for _, py in points:
                data += struct.pack(">h", py - y)
                y = py
            data += b"\0" * (len(data) % 2)
            glyf += data
        loca.append(len(glyf))
    glyph_count = len(GLYPHS) + 1
    advances = [500] + [a for _, a, _ in GLYPHS]
    tables = common_tables(glyph_count, advances, (0, -200, 900, 800))
    tables[b"glyf"] = glyf
    tables[b"loca"] = b"".join(struct.pack(">H", o // 2) for o in loca)
    tables[b"maxp"] = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, glyph_count, 16, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0)
    return sfnt(b"\x00\x01\x00\x00", tables)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    # Option byte: rendering mode (byte % 5) and the glyph engine's point size (8 + ((byte >> 3) % 8) * 4).
    seeds = {
        "probe.pcf": (0x10, pcf_font()),
        "probe.pfb": (0x21, type1_font()),
        "probe-cff.otf": (0x01, otf_font()),
        "probe.ttf": (0x32, ttf_font()),
    }
    for name, (options, data) in seeds.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(bytes([options]) + data)


if __name__ == "__main__":
    main()
