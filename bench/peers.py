#!/usr/bin/env python3
"""The engine's sprite throughput side by side with other frameworks doing the same work.

  python3 bench/peers.py --bench build-perf/bench --peers DIR [--reps 3] [--ns 1000,5000,20000,50000]
                         [--modes all,pin2] [--display :N] [--out run.jsonl]

N sprites of 32x32 from one texture, moving and slightly turning, in a 640x1136 window, linear
filtering everywhere, presented every frame with no wait for the screen. The engine runs as
`bench_sprites --window` with its GL renderer and with SDL's; the peers are the programs of a
sprite-stress kit (DIR: sfml/bunnymark_sfml, love/, sdl2/bunnymark_sdl2,
pygame_bm/bunnymark_pygame.py, bunny.png), each printing one "RESULT ... p50_ms=..." line.
Programs whose executable is missing are left out.

Everything runs in one interleaved run: every repetition walks the modes (all: every core;
pin2: two cores with `taskset -c 0,1` and two rasteriser threads, as on a 2-core machine) and
the sprite counts, and runs every program once at each, in an order rotated by the repetition,
so that drift in the machine's load touches all alike. The table gives the median over the
repetitions of each run's median (p50) frame time. Without --display an Xvfb of its own is
started (Mesa's llvmpipe then draws on the CPU).
"""
import argparse
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import time

# Frames (measured, warm-up) of bench_sprites at each N: about as long a run as the peers' 4 s.
BENCH_FRAMES = {1000: (250, 20), 5000: (100, 10), 20000: (40, 5), 50000: (20, 3)}
ENGINE_LINE = re.compile(r"engine \(one batch node\): p50\s+([\d.]+) ms\s+p99\s+([\d.]+) ms\s+draw calls (\d+)")
RESULT_FIELD = re.compile(r'(\w+)=("[^"]*"|\S+)')
# The system's Python, which has the system's pygame (a Python of one's own may not).
PYTHON = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else sys.executable


def frames_for(n):
    return BENCH_FRAMES.get(n, (max(20, 250000 // max(n, 1)), 5))


def programs(bench, peers, dur, warm):
    """name -> (function N -> argv, whether its output is bench_sprites')."""
    tex = os.path.join(peers, "bunny.png")
    d, w = str(dur), str(warm)

    def engine(renderer):
        return lambda n: [os.path.join(bench, "bench_sprites"), "--window", "--renderer", renderer, "--sprites",
                          str(n), "--frames", str(frames_for(n)[0]), "--warmup", str(frames_for(n)[1]),
                          "--texture", tex]

    table = {
        "engine, GL renderer": (engine("gl"), True),
        "engine, SDL renderer": (engine("sdl"), True),
        "SFML VertexArray": (lambda n: [os.path.join(peers, "sfml/bunnymark_sfml"), "vertexarray", str(n), d, w, tex,
                                        "linear"], False),
        "LOVE SpriteBatch": (lambda n: ["love", os.path.join(peers, "love"), "spritebatch", str(n), d, w, tex,
                                        "linear"], False),
        "raw SDL RenderGeometry": (lambda n: [os.path.join(peers, "sdl2/bunnymark_sdl2"), "opengl", "geometry",
                                              str(n), d, w, tex, "linear"], False),
        "raw SDL RenderCopyEx": (lambda n: [os.path.join(peers, "sdl2/bunnymark_sdl2"), "opengl", "copyex", str(n),
                                            d, w, tex, "linear"], False),
        "pygame blits": (lambda n: [PYTHON, os.path.join(peers, "pygame_bm/bunnymark_pygame.py"), "blits",
                                    str(n), d, w, tex], False),
    }
    present = {}
    for name, (argv, is_engine) in table.items():
        first = argv(1000)
        runnable = shutil.which(first[0]) if not os.path.isabs(first[0]) else os.access(first[0], os.X_OK)
        # The kit's Python and LOVE programs are files beside it, the interpreters on the path.
        if runnable and (len(first) < 2 or not first[1].startswith(peers) or os.path.exists(first[1])):
            present[name] = (argv, is_engine)
    return present


def parse(out, is_engine):
    if is_engine:
        m = ENGINE_LINE.search(out)
        return dict(p50_ms=float(m.group(1)), p99_ms=float(m.group(2)), draw_calls=int(m.group(3))) if m else None
    for line in out.splitlines():
        if line.startswith("RESULT "):
            fields = {k: v.strip('"') for k, v in RESULT_FIELD.findall(line[7:])}
            if "p50_ms" in fields:
                return dict(p50_ms=float(fields["p50_ms"]), p99_ms=float(fields.get("p99_ms", "nan")))
    return None


def start_xvfb():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1280x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise SystemExit("peers.py: Xvfb did not start")
        number += chunk
    os.close(read)
    return server, ":" + number.decode().strip()


def table(records, mode, ns, names):
    rows = [r for r in records if r["mode"] == mode and r.get("result")]
    if not rows:
        return
    med = {}
    for name in names:
        for n in ns:
            values = [r["result"]["p50_ms"] for r in rows if r["prog"] == name and r["N"] == n]
            if values:
                med[(name, n)] = (statistics.median(values), len(values))
    title = "all cores" if mode == "all" else "two pinned cores (taskset -c 0,1, LP_NUM_THREADS=2)"
    print("\n%s: p50 frame time, median of the runs (runs)\n" % title)
    print("| program | " + " | ".join("N=%d" % n for n in ns) + " |")
    print("|---|" + "---|" * len(ns))
    for name in names:
        cells = ["%.2f ms (%d)" % med[(name, n)] if (name, n) in med else "" for n in ns]
        print("| %s | %s |" % (name, " | ".join(cells)))
    print("\n| N | engine, GL | best peer | engine GL / best peer |")
    print("|---|---|---|---|")
    for n in ns:
        gl = med.get(("engine, GL renderer", n))
        peers = [(med[(p, n)][0], p) for p in names if not p.startswith("engine") and (p, n) in med]
        if not gl or not peers:
            continue
        best = min(peers)
        print("| %d | %.2f ms | %s %.2f ms | %.2f |" % (n, gl[0], best[1], best[0], gl[0] / best[0]))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bench", required=True, help="the build's bench directory (holds bench_sprites)")
    ap.add_argument("--peers", required=True, help="the sprite-stress kit's directory")
    ap.add_argument("--reps", type=int, default=3)
    ap.add_argument("--ns", default="1000,5000,20000,50000")
    ap.add_argument("--modes", default="all,pin2")
    ap.add_argument("--dur", type=float, default=4.0, help="seconds each peer measures")
    ap.add_argument("--warm", type=float, default=1.0, help="seconds each peer warms up")
    ap.add_argument("--display", help="an X display to use instead of an Xvfb of the script's own")
    ap.add_argument("--only", default="", help="a regular expression the programs' names must match")
    ap.add_argument("--out", help="also append every run as a line of JSON to this file")
    a = ap.parse_args()

    bench, peers = os.path.abspath(a.bench), os.path.abspath(a.peers)
    progs = {k: v for k, v in programs(bench, peers, a.dur, a.warm).items() if re.search(a.only, k)}
    names = list(progs)
    ns = [int(x) for x in a.ns.split(",")]
    modes = a.modes.split(",")
    if not names:
        raise SystemExit("peers.py: no program to run")
    server, display = (None, a.display) if a.display else start_xvfb()
    # Stopped from outside, the run still takes its X server down with it.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    records = []
    log = open(a.out, "a") if a.out else None
    try:
        for rep in range(a.reps):
            for mode in modes:
                env = dict(os.environ, DISPLAY=display, vblank_mode="0", PYGAME_HIDE_SUPPORT_PROMPT="1")
                prefix = []
                if mode == "pin2":
                    env["LP_NUM_THREADS"] = "2"
                    prefix = ["taskset", "-c", "0,1"]
                for n in ns:
                    k = rep % len(names)
                    for name in names[k:] + names[:k]:
                        argv, is_engine = progs[name]
                        load = float(open("/proc/loadavg").read().split()[0])
                        started = time.time()
                        try:
                            done = subprocess.run(prefix + argv(n), env=env, capture_output=True, text=True,
                                                  timeout=300, cwd=peers)
                            out, err, rc = done.stdout, done.stderr, done.returncode
                        except subprocess.TimeoutExpired:
                            out, err, rc = "", "timed out", -9
                        rec = dict(rep=rep, mode=mode, N=n, prog=name, rc=rc, load1=load,
                                   wall=round(time.time() - started, 2), result=parse(out, is_engine))
                        if not rec["result"]:
                            rec["error"] = (err or out)[-300:]
                        records.append(rec)
                        if log:
                            log.write(json.dumps(rec) + "\n")
                            log.flush()
                        shown = "%.2f ms" % rec["result"]["p50_ms"] if rec["result"] else "failed: " + rec["error"]
                        print("rep %d %-4s N=%-6d %-24s %s (load %.1f)" % (rep, mode, n, name, shown, load),
                              file=sys.stderr, flush=True)
    finally:
        if server:
            server.terminate()
            server.wait()
    loads = [r["load1"] for r in records]
    print("%d runs, 1-minute load average %.1f to %.1f (median %.1f)" % (
        len(records), min(loads), max(loads), statistics.median(loads)))
    for mode in modes:
        table(records, mode, ns, names)


if __name__ == "__main__":
    main()
