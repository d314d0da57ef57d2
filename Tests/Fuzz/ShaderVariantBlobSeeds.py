#!/usr/bin/env python3
"""Writes seed inputs for the ShaderVariantBlob fuzz target into the folder given: variant blobs of every
version step the reader tells apart, with keywords, code, channels, constant buffers with structs and every
binding kind, so that the fuzzer starts past the header. Byte 0 of each seed picks the stored layouts.
Run by "./zorva fuzz ShaderVariantBlob", which writes them into build/fuzz/seeds/ShaderVariantBlob before each run."""
import os
import struct
import sys


def word(value):
    return struct.pack("<I", value & 0xFFFFFFFF)


def string(text):
    data = text.encode()
    return word(len(data)) + data + b"\0" * (-len(data) % 4)


def strings(texts):
    return word(len(texts)) + b"".join(string(t) for t in texts)


def parameter(name, rows, columns, matrix, array_size, index):
    return string(name) + word(0) + word(rows) + word(columns) + word(1 if matrix else 0) + word(array_size) + word(index)


def blob(version, local_keywords):
    out = word(version) + word(5) + word(0) * 4
    out += strings(["SPOT", "SEED_GLOBAL"])
    if version > 201806139:
        out += strings(local_keywords)
    code = b"#version 300 es\nvoid main() {}\n"
    out += word(len(code)) + code + b"\0" * (-len(code) % 4)
    out += word(0x3) + word(2) + word(0) + word(0) + word(1) + word(1)
    records = [("$Globals", 32, [parameter("_Color", 1, 4, False, 0, 0)]),
               ("ZorvaPerMaterial", 96, [parameter("_Matrix", 4, 4, True, 0, 0),
                                          parameter("ZorvaPerMaterial._Tint", 1, 3, False, 0, 64)])]
    out += word(len(records))
    for name, size, params in records:
        out += string(name) + word(size) + word(len(params)) + b"".join(params)
        if version > 201703279:
            out += word(1) + string("Light") + word(80) + word(2) + word(32) + word(1)
            out += parameter("color", 1, 4, False, 0, 0)
    bindings = [("_MainTex", 0, 0, 1, 5), ("ZorvaPerMaterial", 1, 1, 0, None), ("_Points", 2, 2, 0, None),
                ("_Output", 3, 0, 4, None), ("_Sampler", 4, 3, 0x20, None)]
    out += word(len(bindings))
    for name, kind, a, b, flags in bindings:
        out += string(name) + word(kind) + word(a) + word(b)
        if kind == 0 and version > 201708219:
            out += word(flags)
    return out


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    versions = [201609010, 201703280, 201708220, 201802150, 201806140]
    for i, version in enumerate(versions):
        for layouts in range(4):
            with open(os.path.join(folder, "variant-%d-%d" % (version, layouts)), "wb") as f:
                f.write(bytes([layouts]) + blob(version, ["SEED_LOCAL_%d" % i]))


main()
