#!/usr/bin/env python3
"""Every screen drawn by SDL's renderer and by the engine's GL renderer looks the same.

Usage: render_parity.py PATH/TO/wingfire [--keep DIR] [unittest options]

The built program runs offscreen twice, once with each renderer, through the same road by its
control channel (logo, start menu, upgrade screen, hangar, coin shop, level map, battle, pause),
with the same clock and seed, so both runs hold the same scene at every screenshot. A pixel
counts as different when every pixel within one pixel of it in the other picture differs by more
than TOLERANCE in a channel; each pair of screenshots may have at most its frame's bound of such
pixels: 1 % where a design unit is one pixel (640x1136), 6 % at a frame that scales the design
by 0.5625 (360x640), as 1080x1920 scales it by 1.6875.

Why they differ at all: SDL's software renderer puts an upright quad on whole pixels and scales
its texels with its own stretcher, where GL covers the pixels whose centres the quad holds and
samples the texture there, so at a scale other than 1 edges and thin lines move by up to a pixel
and change their weight; the two rasterisers decide differently which pixels a rotated edge
covers, SDL's software renderer filters with 8-bit fixed-point weights where GL uses floats,
and the GL renderer blends premultiplied colours, which darkens no edge where a soft texel meets
a transparent one (straight alpha through a linear filter pulls in the transparent texel's
colour). All of this stays on the edges of sprites and glyphs; a misplaced, missing, mirrored or
wrongly blended sprite changes whole areas and fails the bound many times over.
"""

import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))

import wingctl  # noqa: E402

EXE = None
KEEP = None
CLOCK = "1700000000"
TOLERANCE = 24
# Frames and the share of pixels each lets differ.
FRAMES = [("640x1136", 0.01), ("360x640", 0.06)]

# The road, in design units of the 640-wide design: (name, taps before the shot, frames after).
ROAD = [
    ("logo", [], 30),
    ("start-menu", [], 90),
    ("upgrade", [(320, 465)], 60),
    ("start-menu-again", [(38, 38)], 60),
    ("hangar", [(320, 672)], 60),
    ("coin-shop", [(565, 190)], 60),
    ("hangar-again", [(38, 38)], 60),
    ("level-map", [(320, 52)], 60),
    ("battle", [(90, 187)], 150),
    ("pause", [(596, 34)], 30),
]


def read_png(path):
    """The RGB pixels of an 8-bit RGB or RGBA PNG as (width, height, bytes), 3 bytes a pixel."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is no PNG")
    at, idat, width, height, channels = 8, [], 0, 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6) or body[12] != 0:
                raise ValueError(path + ": only 8-bit RGB(A), not interlaced")
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        at += 12 + length
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        bpp = channels
        if kind == 1:
            for i in range(bpp, stride):
                row[i] = (row[i] + row[i - bpp]) & 255
        elif kind == 2:
            row = bytearray((a + b) & 255 for a, b in zip(row, previous))
        elif kind == 3:
            for i in range(stride):
                left = row[i - bpp] if i >= bpp else 0
                row[i] = (row[i] + ((left + previous[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = row[i - bpp] if i >= bpp else 0
                b = previous[i]
                c = previous[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else (b if pb <= pc else c))) & 255
        rows.append(bytes(row))
        previous = row
    pixels = b"".join(rows)
    if channels == 4:
        rgb = bytearray(width * height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = pixels[0::4], pixels[1::4], pixels[2::4]
        pixels = bytes(rgb)
    return width, height, pixels


def far(pa, i, pb, j):
    return (abs(pa[i] - pb[j]) > TOLERANCE or abs(pa[i + 1] - pb[j + 1]) > TOLERANCE
            or abs(pa[i + 2] - pb[j + 2]) > TOLERANCE)


def differing_shares(a, b):
    """The shares of pixels that differ by more than TOLERANCE in a channel: from the pixel in
    the same place, and from every pixel of the other picture within one pixel of it (in both
    directions: a pixel that only moved by one is no difference)."""
    (w, h, pa), (wb, hb, pb) = a, b
    if (w, h) != (wb, hb):
        return 1.0, 1.0
    exact = moved = 0
    for y in range(h):
        for x in range(w):
            i = (y * w + x) * 3
            if not far(pa, i, pb, i):
                continue
            exact += 1
            around = [((y + dy) * w + x + dx) * 3 for dy in (-1, 0, 1) for dx in (-1, 0, 1)
                      if 0 <= x + dx < w and 0 <= y + dy < h]
            if all(far(pa, i, pb, j) for j in around) or all(far(pb, i, pa, j) for j in around):
                moved += 1
    return exact / (w * h), moved / (w * h)


def environment(renderer):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    if renderer == "gl":
        # The GL driver keeps memory for the process's life and unloads its code before a leak
        # check could name it; the renderer's own freedom from leaks is sdl_tests' to check.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS", ""), "detect_leaks=0"]))
    return env


class RenderParityTest(unittest.TestCase):
    def drive(self, renderer, frame, out_dir):
        """Walks the road with one renderer; returns the screenshots' paths by name."""
        data_dir = tempfile.mkdtemp(prefix="parity-data-", dir=out_dir)
        log = open(os.path.join(out_dir, "%s-%s.log" % (frame, renderer)), "w+")
        game = wingctl.Wingfire.start(
            EXE, "--offscreen", "--renderer", renderer, "--frame", frame, "--clock", CLOCK, "--seed", "3",
            "--data-dir", data_dir, stderr=log, env=environment(renderer))
        shots = {}
        try:
            for name, taps, frames in ROAD:
                for x, y in taps:
                    game.tap(x, y)
                game.step(frames)
                shots[name] = os.path.join(out_dir, "%s-%s-%s.png" % (name, frame, renderer))
                game.screenshot(shots[name])
            self.assertEqual(game.quit(), 0)
        finally:
            game.kill()
        log.seek(0)
        return shots, log.read()

    def test_every_screen_looks_the_same_through_both_renderers(self):
        out_dir = KEEP or tempfile.mkdtemp(prefix="render-parity-")
        os.makedirs(out_dir, exist_ok=True)
        failures = []
        for frame, bound in FRAMES:
            sdl, _ = self.drive("sdl", frame, out_dir)
            gl, gl_log = self.drive("gl", frame, out_dir)
            if "gl renderer" not in gl_log:
                self.skipTest("no GL context opens offscreen here, so only SDL's renderer drew: " + gl_log.strip())
            for name, _, _ in ROAD:
                exact, moved = differing_shares(read_png(sdl[name]), read_png(gl[name]))
                print("%-9s %-18s %6.3f %% of pixels differ by more than %d, %6.3f %% from all within a pixel"
                      % (frame, name, 100 * exact, TOLERANCE, 100 * moved), file=sys.stderr)
                if moved > bound:
                    failures.append("%s at %s: %.3f %% > %.1f %%" % (name, frame, 100 * moved, 100 * bound))
        self.assertEqual(failures, [])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    EXE = sys.argv.pop(1)
    if len(sys.argv) > 2 and sys.argv[1] == "--keep":
        KEEP = sys.argv[2]
        del sys.argv[1:3]
    unittest.main()
