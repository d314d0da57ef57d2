#!/usr/bin/env python3
"""Writes seed chapter archives for the ContentArchive fuzz target into the folder given: plain and deflated
data files, folders, and the entries that must never leave the chapter folder (climbing, rooted and
backslashed names, a symbolic link), so that the fuzzer starts past the signatures.
Run by "./zorva fuzz ContentArchive", which writes them into build/fuzz/seeds/ContentArchive before each run."""
import io
import os
import stat
import sys
import zipfile


def archive(entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, data, method, link in entries:
            info = zipfile.ZipInfo(name)
            info.compress_type = method
            if link:
                info.create_system = 3
                info.external_attr = (stat.S_IFLNK | 0o777) << 16
            z.writestr(info, data)
    return out.getvalue()


def main(folder):
    os.makedirs(folder, exist_ok=True)
    stored, deflated = zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED
    seeds = {
        "plain": [("level000001_1.json", b'{"cells":[]}', stored, False)],
        "deflated": [("level000002_4.json", b'{"cells":[' + b'{"hits":1},' * 40 + b'null]}', deflated, False)],
        "folders": [("deep/", b"", stored, False), ("deep/er/data.json", b"{}", deflated, False)],
        "hostile": [("../evil.json", b"up", stored, False), ("/tmp/rooted.json", b"rooted", stored, False),
                    ("..\\back.json", b"back", stored, False), ("link", b"/tmp", stored, True),
                    ("link/through.json", b"through", stored, False), ("ok.json", b"{}", stored, False)],
    }
    for name, entries in seeds.items():
        with open(os.path.join(folder, name + ".zip"), "wb") as f:
            f.write(archive(entries))


if __name__ == "__main__":
    main(sys.argv[1])
