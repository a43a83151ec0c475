#!/usr/bin/env python3
"""What the browser build's first download weighs, by part and inside the pack.

  python3 bench/web/pack_sizes.py [SITE]      (SITE: build-web/, as scripts/web.sh --build-only leaves it)

Gzip level 6 of each file as shell/web/serve.mjs sends it: the code (wingfire.wasm, wingfire.js),
the pack (wingfire.data) and their sum; then the pack's files grouped by kind, and its largest
files, each gzipped on its own (they are already compressed, so the sum is within a few kB of
the pack's own gzip). Sizes in MB are 10^6 bytes.
"""
import gzip
import json
import re
import sys
from collections import defaultdict
from pathlib import Path


def gz(data: bytes) -> int:
    return len(gzip.compress(data, 6))


def mb(size: int) -> str:
    return f"{size / 1e6:.2f} MB"


def main() -> int:
    site = Path(sys.argv[1] if len(sys.argv) > 1 else "build-web")
    try:
        parts = {name: (site / name).read_bytes() for name in ("wingfire.data", "wingfire.wasm", "wingfire.js")}
    except OSError as error:
        print(f"pack_sizes: {error} (build it with scripts/web.sh --build-only)", file=sys.stderr)
        return 1
    total = 0
    for name, data in parts.items():
        packed = gz(data)
        total += packed
        print(f"{name:16} {mb(len(data)):>9} raw {mb(packed):>9} gzipped")
    print(f"{'code and pack':16} {'':>13} {mb(total):>9} gzipped")

    # The preloader's table of the pack's files, written into wingfire.js by the packager.
    table = re.search(rb'"files":\s*(\[.*?\])', parts["wingfire.js"], re.S)
    if table is None:
        print("pack_sizes: no file table in wingfire.js", file=sys.stderr)
        return 1
    pack = parts["wingfire.data"]
    files = [(gz(pack[f["start"]:f["end"]]), f["end"] - f["start"], f["filename"])
             for f in json.loads(table.group(1))]
    kinds = defaultdict(lambda: [0, 0, 0])
    for packed, raw, name in files:
        kind = kinds[Path(name).suffix or name]
        kind[0] += packed
        kind[1] += raw
        kind[2] += 1
    print("\ninside the pack, by kind:")
    for kind, (packed, raw, count) in sorted(kinds.items(), key=lambda item: -item[1][0]):
        print(f"  {kind:8} {count:4} files {mb(raw):>9} raw {mb(packed):>9} gzipped")
    print("\nthe largest files:")
    for packed, raw, name in sorted(files, reverse=True)[:12]:
        print(f"  {name:34} {mb(raw):>9} raw {mb(packed):>9} gzipped")
    return 0


if __name__ == "__main__":
    sys.exit(main())
