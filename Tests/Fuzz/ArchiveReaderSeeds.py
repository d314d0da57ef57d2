#!/usr/bin/env python3
"""Writes seed archives for the ArchiveReader fuzz target into the folder given: every layout the reader
knows, with plain, LZMA and streamed blocks, so that the fuzzer starts past the signatures.
Run by "./zorva fuzz ArchiveReader", which writes them into build/fuzz/seeds/ArchiveReader before each run."""
import lzma
import os
import struct
import sys


def cstr(text):
    return text.encode() + b"\0"


def lzma_raw(data):
    # The archive form: 5 property bytes, then the stream without the 8-byte size field.
    alone = lzma.compress(data, format=lzma.FORMAT_ALONE)
    return alone[:5] + alone[13:]


def blocks_info(blocks, nodes):
    out = b"\0" * 16 + struct.pack(">I", len(blocks))
    for uncompressed, stored, flags in blocks:
        out += struct.pack(">IIH", uncompressed, stored, flags)
    out += struct.pack(">I", len(nodes))
    for offset, size, flags, path in nodes:
        out += struct.pack(">QQI", offset, size, flags) + cstr(path)
    return out


def zorva_fs(blocks, data, nodes, at_end=False, info_kind=0):
    info = blocks_info(blocks, nodes)
    stored_info = lzma_raw(info) if info_kind == 1 else info
    flags = 0x40 | info_kind | (0x80 if at_end else 0)
    head_len = len(cstr("ZorvaFS")) + 4 + len(cstr("5.x.x")) + len(cstr("2026.1.0f1")) + 20
    size = head_len + len(stored_info) + len(data)
    header = cstr("ZorvaFS") + struct.pack(">I", 6) + cstr("5.x.x") + cstr("2026.1.0f1")
    header += struct.pack(">QIII", size, len(stored_info), len(info), flags)
    return header + (data + stored_info if at_end else stored_info + data)


def legacy_stream(signature, data, version=3):
    directory = struct.pack(">I", 2) + cstr("CAB-x") + struct.pack(">II", 0, 10) + cstr("res.resS") + struct.pack(">II", 10, 6)
    payload = directory + data
    stored = lzma.compress(payload, format=lzma.FORMAT_ALONE) if signature == "ZorvaWeb" else payload
    fields = b""
    if version >= 4:
        fields += b"\0" * 20
    head_len_guess = 0
    for _ in range(2):
        head = cstr(signature) + struct.pack(">I", version) + cstr("5.x.x") + cstr("v") + fields
        head += struct.pack(">IIII", 0, head_len_guess, 1, 1) + struct.pack(">II", len(stored), len(payload))
        if version >= 2:
            head += struct.pack(">I", len(head) + 8 + len(stored))
        if version >= 3:
            head += struct.pack(">I", 0)
        head_len_guess = len(head)
    return head + stored


def legacy_archive(data):
    head = cstr("ZorvaArchive") + struct.pack(">Q", 21)
    body = struct.pack(">I", 5) + cstr("5.x.x") + cstr("v") + b"\0" * 24
    directory_offset = len(body) + 4
    body += struct.pack(">I", directory_offset)
    directory_start = 21 + len(body)
    nodes = [(0, len(data), 4, "CAB-only")]
    directory = b""
    for offset, size, flags, path in nodes:
        directory += struct.pack(">QQI", offset, size, flags) + cstr(path)
    tail = struct.pack(">I", 1) + struct.pack(">QQ", 0, len(data))
    tail += struct.pack(">QII", 0, 0, 0) + struct.pack(">QII", len(data), 0, 0)
    data_offset = directory_start + 8 + len(directory) + len(tail)
    return head + body + struct.pack(">II", data_offset, len(nodes)) + directory + tail + data


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    text = b"vertex normal uv tangent " * 40
    seeds = {
        "plain": zorva_fs([(len(text), len(text), 0)], text, [(0, 500, 4, "CAB-a"), (500, len(text) - 500, 0, "dir/b")]),
        "plain-at-end": zorva_fs([(len(text), len(text), 0)], text, [(0, len(text), 0, "a")], at_end=True),
        "lzma-block": zorva_fs([(len(text), len(lzma_raw(text)), 1)], lzma_raw(text), [(0, len(text), 0, "a")]),
        "lzma-streamed": zorva_fs([(len(text), len(lzma_raw(text)), 0x41)], lzma_raw(text), [(0, len(text), 0, "a")]),
        "lzma-info": zorva_fs([(len(text), len(text), 0)], text, [(0, len(text), 1, "d")], info_kind=1),
        "two-blocks": zorva_fs([(500, 500, 0), (len(text) - 500, len(text) - 500, 0)], text, [(0, len(text), 0, "x")]),
        "raw": legacy_stream("ZorvaRaw", text),
        "web": legacy_stream("ZorvaWeb", text, 4),
        "archive": legacy_archive(text),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
