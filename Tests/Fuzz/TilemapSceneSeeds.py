#!/usr/bin/env python3
"""Writes the tilemap target's seeds: a tilemap's stored fields (after its behaviour's) in the fast binary
layout. References are small numbers the target maps onto its own objects (1, 2 sprites, 3 the prefab)."""
import os
import struct
import sys

IDENTITY = [1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0]


def pptr(reference):
    return struct.pack("<iq", reference, 0)


def tilemap(tiles, animated, assets, sprites, matrices, colours, frame_rate=1.0):
    out = struct.pack("<i", len(tiles))
    for (x, y, z), (asset, sprite, matrix, colour, prefab, flags, collider) in tiles:
        out += struct.pack("<3i4I", x, y, z, asset, sprite, matrix, colour) + pptr(prefab) + struct.pack("<2i", flags, collider)
    out += struct.pack("<i", len(animated))
    for (x, y, z), (frames, speed, offset, looping) in animated:
        out += struct.pack("<3ii", x, y, z, len(frames)) + b"".join(pptr(f) for f in frames)
        out += struct.pack("<ffB3x", speed, offset, looping)
    out += struct.pack("<i", len(assets)) + b"".join(struct.pack("<I", c) + pptr(r) for c, r in assets)
    out += struct.pack("<i", len(sprites)) + b"".join(struct.pack("<I", c) + pptr(r) for c, r in sprites)
    out += struct.pack("<i", len(matrices)) + b"".join(struct.pack("<I16f", c, *m) for c, m in matrices)
    out += struct.pack("<i", len(colours)) + b"".join(struct.pack("<I4f", c, *v) for c, v in colours)
    out += struct.pack("<f4f3i3i3fi16f", frame_rate, 1, 1, 1, 1, 0, 0, 0, 4, 3, 1, 0.5, 0.5, 0, 0, *IDENTITY)
    return out


def main(folder):
    os.makedirs(folder, exist_ok=True)
    seeds = {
        # Two cells sharing entries, one starting the prefab, one animating three frames.
        "two-cells": tilemap(
            [((0, 0, 0), (0, 0, 0, 0, 0, 1, 1)), ((1, 0, 0), (0, 1, 0, 0, 3, 0, 1))],
            [((0, 0, 0), ([1, 2, 1], 1.0, 0.0, 1))],
            [(2, 0)], [(1, 1), (1, 2)], [(2, IDENTITY)], [(2, (1, 0, 0, 1))]),
        # Indices past the arrays, a duplicate key, counts that disagree, an empty and a non-looping animation, a
        # non-finite matrix and the frame flag stored.
        "broken": tilemap(
            [((5, -3, 0), (9, 7, 8, 6, 0, 8 | 2, 0)), ((5, -3, 0), (0, 0, 0, 0, 3, 1, 0)),
             ((-2147483648, 2147483647, 0), (0, 0, 0, 0, 0, 0, 0))],
            [((5, -3, 0), ([], 2.0, 0.5, 0)), ((-2147483648, 2147483647, 0), ([2, 1], 1e30, -5.0, 0))],
            [(0, 0)], [(0, 1)], [(5, [float("nan")] * 16)], [(0, (0, 0, 0, 0))], frame_rate=1e9),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "TilemapSceneSeeds"))
