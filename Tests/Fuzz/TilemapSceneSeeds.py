#!/usr/bin/env python3
"""Writes the tilemap target's seeds: a tilemap's stored fields (after its behaviour's) in the fast binary
layout, and for one seed what follows them: the renderer's fields, the collider's change limit, edits and the
composite collider's fields. References are small numbers the target maps onto its own objects (1, 2 sprites,
3 the prefab); a composite entry's odd reference names the merged tilemap collider."""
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


def align(out):
    return out + b"\0" * (-len(out) % 4)


def composite(entries, union, geometry=0, generation=0, radius=0.0, distance=0.0005):
    out = struct.pack("<iif", geometry, generation, radius) + struct.pack("<i", len(entries))
    for reference, paths in entries:
        out += pptr(reference) + struct.pack("<i", len(paths))
        for path in paths:
            out += struct.pack("<i", len(path)) + b"".join(struct.pack("<qq", x, y) for x, y in path)
    out = align(out) + struct.pack("<i", len(union))
    for path in union:
        out = align(out + struct.pack("<i", len(path)) + b"".join(struct.pack("<ff", x, y) for x, y in path))
    return align(out) + struct.pack("<f", distance)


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
    # The first seed's cells, the renderer's defaults, a limit of 1000, two edits, and a composite whose entries
    # hold a square, points beyond Clipper's range and nothing, with a stored union of a square, a NaN point and a
    # two-point loop.
    unit = 10000000
    square = [(0, 0), (unit, 0), (unit, unit), (0, unit)]
    seeds["merged"] = (
        seeds["two-cells"] + struct.pack("<3i3f6i", 32, 32, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0)
        + struct.pack("<HB", 1000, 2) + bytes([0, 1, 0, 0, 1, 2, 2, 8])
        + composite([(1, [square]), (2, [[(2**63 - 1, 0), (0, -2**63), (5, 5)], square]), (4, [])],
                    [[(0, 0), (1, 0), (1, 1), (0, 1)], [(float("nan"), 0), (2, 0), (2, 2)], [(3, 3), (4, 4)]]))
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "TilemapSceneSeeds"))
