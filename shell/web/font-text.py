#!/usr/bin/env python3
"""Writes every character the game can draw, for cutting the shipped fonts down to them:
   font-text.py OUT FILE_OR_DIR...
The game's texts are all known when it is built: its text table and the other strings of its
sources, and the pack's data files. Every character of those files goes in (comments too, which
costs a few glyphs and misses none); the Latin ranges are kept whole by the caller. The file is
only rewritten when its content changes."""
import os
import sys

TEXT_SUFFIXES = {".cpp", ".h", ".json", ".plist", ".txt"}


def files(paths):
    for path in paths:
        if os.path.isdir(path):
            for root, dirs, names in os.walk(path):
                dirs.sort()
                for name in sorted(names):
                    if os.path.splitext(name)[1] in TEXT_SUFFIXES:
                        yield os.path.join(root, name)
        elif os.path.isfile(path):
            yield path


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    chars = set()
    for path in files(argv[2:]):
        with open(path, "rb") as handle:
            text = handle.read().decode("utf-8", errors="ignore")
        chars.update(c for c in text if ord(c) >= 0x20 and c not in "\x7f")
    out = "".join(sorted(chars)) + "\n"
    try:
        with open(argv[1], encoding="utf-8") as handle:
            if handle.read() == out:
                return 0
    except OSError:
        pass
    with open(argv[1], "w", encoding="utf-8") as handle:
        handle.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
