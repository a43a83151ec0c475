// The browser build's figures for docs/performance.md, beside the native ones of the same run:
//   node bench/web/figures.mjs        (after scripts/web.sh --build-only and a native build/)
// It prints (FIGURES=size,first,slow,step,touch picks some): the download size of the code and
// of the pack (gzip); the time from opening the page to its first frame, served locally, and on
// a player's first visit over a throttled 20 Mbit/s link with the service worker at work (a
// fresh profile each time); the frame step of the busiest battle (level 14, plane 6, ten enemies
// up) in WebAssembly against the native headless step (a desktop recording replayed, nothing
// drawn); and the frames a second the page runs and the game steps in a battle played by touch
// (level 0, drawn with WebGL at the phone's pixels).
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import {
  centre, control, launchBrowser, menuItems, openGame, phonePage, screenOf, serveSite, siteDir, tapDesign, tapItem,
  waitForDump,
} from "../../tests/web/browser.mjs";
import { desktopProgram } from "../../tests/web/desktop.mjs";

const RUNS = Number(process.env.RUNS || 5);
// FIGURES=size,first,slow,step,touch (any of them) picks the figures; all by default.
const wanted = new Set((process.env.FIGURES || "size,first,slow,step,touch").split(","));
const best = (values) => Math.min(...values);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const env = { ...process.env, SDL_AUDIODRIVER: "dummy", TZ: "UTC" };
const work = mkdtempSync(join(tmpdir(), "wingfire-figures-"));

const gz = (file) => gzipSync(readFileSync(join(siteDir, file)), { level: 6 }).length;
const mb = (bytes) => (bytes / 1048576).toFixed(2) + " MB";
const code = gz("wingfire.wasm") + gz("wingfire.js");
if (wanted.has("size")) console.log(`download, gzip: code ${mb(code)} (wasm ${mb(statSync(join(siteDir, "wingfire.wasm")).size)} raw), ` +
  `pack ${mb(gz("wingfire.data"))} (${mb(statSync(join(siteDir, "wingfire.data")).size)} raw)`);

const site = await serveSite();
try {
  if (wanted.has("first")) {
    const firstFrames = [];
    for (let i = 0; i < RUNS; ++i) {
      const browser = await launchBrowser();
      const page = await phonePage(browser);
      await page.goto(`${site.url}?nosw`, { waitUntil: "load" });
      await page.waitForFunction(() => window.wingfire && window.wingfire.firstFrameAt !== undefined, { timeout: 60000 });
      firstFrames.push(await page.evaluate(() => window.wingfire.firstFrameAt));
      await browser.close();
    }
    console.log(`first frame after opening the page: median ${median(firstFrames).toFixed(0)} ms of ${RUNS} (${firstFrames.map((t) => t.toFixed(0)).join(", ")})`);
  }

  // A player's first visit on a 20 Mbit/s link: a fresh profile, the service worker at work
  // (the page waits for it and loads through it), the link throttled by the browser for the
  // page and for the worker alike.
  if (wanted.has("slow")) {
    const link = { offline: false, latency: 40, downloadThroughput: 20e6 / 8, uploadThroughput: 5e6 / 8 };
    // The same visit without the worker (?nosw) beside it, for what the worker costs or saves.
    for (const [name, query] of [["service worker on", ""], ["no service worker", "?nosw"]]) {
      const times = [];
      let bytes = 0;
      for (let i = 0; i < RUNS; ++i) {
        const browser = await launchBrowser();
        const throttled = [];
        const throttle = async (target) => {
          if (!["page", "service_worker"].includes(target.type())) return;
          const session = await target.createCDPSession();
          await session.send("Network.enable");
          await session.send("Network.emulateNetworkConditions", link);
          throttled.push(target.type());
        };
        browser.on("targetcreated", (target) => throttle(target).catch(() => {}));
        const page = await phonePage(browser);
        await throttle(page.target());
        site.resetBytes();
        await page.goto(site.url + query, { waitUntil: "load", timeout: 120000 });
        await page.waitForFunction(() => window.wingfire && window.wingfire.firstFrameAt !== undefined, { timeout: 120000, polling: 100 });
        times.push(await page.evaluate(() => window.wingfire.firstFrameAt));
        bytes = site.bytesServed();
        if (!query && !throttled.includes("service_worker")) throw new Error("the service worker's fetches were not throttled");
        await browser.close();
      }
      console.log(`first visit at 20 Mbit/s (${link.latency} ms latency), ${name}: first frame median ` +
        `${(median(times) / 1000).toFixed(2)} s of ${RUNS} (${times.map((t) => (t / 1000).toFixed(2)).join(", ")}), ${mb(bytes)} served`);
    }
  }

  // The busiest battle, recorded by the desktop's autopilot, replayed headless by the desktop
  // program and inside the page, nothing drawn in either, by the wall clock:
  // - the battle's own frames, the difference between replays cut short at frames 900 and 6900,
  //   which leaves the start-up and the menus' loading out of both builds alike;
  // - the whole replay (menus, loading, the result screen): in the page the replay's own time,
  //   natively the process less one that starts the game and runs one frame.
  // On a shared machine the least of the runs is the steadier figure; medians are given too.
  if (wanted.has("step")) {
    const recording = join(work, "busiest.json");
    execFileSync(desktopProgram, ["--headless", "--autoplay", "--unlock-all", "--level", "14", "--plane", "6", "--record", recording,
      "--seed", "5", "--clock", "1700000000", "--data-dir", join(work, "recorder")], { env, stdio: "ignore" });
    // A recording cut short: its first line and its inputs before the frame; a replay of it runs
    // to its last input and has no end state to compare. (Reading the longer recording is outside
    // the page's figure and well under a millisecond natively.)
    const cutAt = (frame) => {
      const lines = readFileSync(recording, "utf8").split("\n");
      const kept = lines.slice(1).filter((line) => line.startsWith('{"f":') && JSON.parse(line).f < frame);
      const file = join(work, `cut${frame}.json`);
      writeFileSync(file, [lines[0], ...kept, ""].join("\n"));
      return file;
    };
    const replays = { whole: recording, from: cutAt(900), to: cutAt(6900) };
    const framesOf = (lines, whole) => {
      const line = lines.find((l) => (whole ? /^replay: identical end state after \d+ frames/ : /^replay: played \d+ frames/).test(l));
      if (!line) throw new Error("replay: " + lines.join("\n"));
      return Number(/(\d+) frames/.exec(line)[1]);
    };
    const native = (args, whole) => {
      const started = process.hrtime.bigint();
      const out = execFileSync(desktopProgram, args, { env, encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
      return { ms: Number(process.hrtime.bigint() - started) / 1e6, frames: args.includes("--replay") ? framesOf(out.split("\n"), whole) : 1 };
    };
    const inBrowser = async (file, whole) => {
      const browser = await launchBrowser();
      const page = await phonePage(browser);
      await page.evaluateOnNewDocument((text) => { window.wingfireRecording = text; }, readFileSync(file, "utf8"));
      await page.goto(`${site.url}?nosw`, { waitUntil: "load" });
      await page.waitForFunction(() => window.wingfire && window.wingfire.output.some((l) => /replay took/.test(l)),
        { timeout: 170000, polling: 100 });
      const lines = await page.evaluate(() => window.wingfire.output);
      await browser.close();
      return { ms: Number(/replay took (\d+) ms/.exec(lines.find((l) => /replay took/.test(l)))[1]), frames: framesOf(lines, whole) };
    };
    const nativeRuns = { start: [], whole: [], from: [], to: [] };
    const webRuns = { whole: [], from: [], to: [] };
    // Native replays are short: three of each for every replay in the page.
    for (let i = 0; i < RUNS; ++i) {
      for (let k = 0; k < 3; ++k) {
        nativeRuns.start.push(native(["--headless", "--frames", "1", "--data-dir", join(work, `start${i}-${k}`)]));
        for (const name of ["whole", "from", "to"]) nativeRuns[name].push(native(["--headless", "--replay", replays[name]], name === "whole"));
      }
      for (const name of ["whole", "from", "to"]) webRuns[name].push(await inBrowser(replays[name], name === "whole"));
    }
    const of = (runs, pick) => pick(runs.map((r) => r.ms));
    const figures = (runs, pick, startUp) => ({
      battle: ((of(runs.to, pick) - of(runs.from, pick)) / (runs.to[0].frames - runs.from[0].frames)) * 1000,
      whole: ((of(runs.whole, pick) - startUp) / runs.whole[0].frames) * 1000,
    });
    const n = figures(nativeRuns, median, of(nativeRuns.start, median));
    const nBest = figures(nativeRuns, best, of(nativeRuns.start, best));
    const w = figures(webRuns, median, 0);
    const wBest = figures(webRuns, best, 0);
    const us = (v) => v.toFixed(1) + " µs";
    const ratio = (a, b) => (a / b).toFixed(2) + "x";
    console.log(`busiest battle, nothing drawn, a frame: the least of ${RUNS} page and ${3 * RUNS} native runs (medians in brackets)`);
    console.log(`  battle frames ${nativeRuns.from[0].frames} to ${nativeRuns.to[0].frames}: native ${us(nBest.battle)} (${us(n.battle)}), ` +
      `WebAssembly ${us(wBest.battle)} (${us(w.battle)}): ${ratio(wBest.battle, nBest.battle)} (${ratio(w.battle, n.battle)})`);
    console.log(`  whole replay of ${nativeRuns.whole[0].frames} frames: native ${us(nBest.whole)} (${us(n.whole)}), ` +
      `WebAssembly ${us(wBest.whole)} (${us(w.whole)}): ${ratio(wBest.whole, nBest.whole)} (${ratio(w.whole, n.whole)})`);
  }

  // Frames in a battle played by touch: the page's animation frames and the game's frames (its
  // elapsed time at 60 frames a second) over ten seconds of flying.
  if (wanted.has("touch")) {
    const browser = await launchBrowser();
    const page = await phonePage(browser);
    await openGame(page, `${site.url}?nosw&clock=1700000000&seed=1`);
    await waitForDump(page, (d) => screenOf(d) === "StartMenu", "the start menu", 60000);
    await new Promise((r) => setTimeout(r, 2000));
    await tapItem(page, "start_1.png");
    await waitForDump(page, (d) => screenOf(d) === "PlaneLayer", "the hangar");
    await tapItem(page, "start_1.png");
    await waitForDump(page, (d) => screenOf(d) === "GameMapLayer", "the level map");
    await new Promise((r) => setTimeout(r, 1500));
    await tapDesign(page, centre(menuItems(await control(page, "dump")).find((i) => i.class === "Button" && i.tag === 0).box));
    await waitForDump(page, (d) => screenOf(d) === "CGameManager", "the battle", 30000);
    const at = await page.evaluate(() => window.wingfire.designToPage(320, 260));
    await page.touchscreen.touchStart(at.x, at.y);
    await page.evaluate(() => {
      window.animationFrames = 0;
      const count = () => { ++window.animationFrames; requestAnimationFrame(count); };
      requestAnimationFrame(count);
    });
    const before = await control(page, "dump");
    const started = Date.now();
    for (let step = 0; Date.now() - started < 10000; ++step) {
      const p = await page.evaluate((x, y) => window.wingfire.designToPage(x, y), 320 + 200 * Math.sin(step / 12), 260);
      await page.touchscreen.touchMove(p.x, p.y);
      await new Promise((r) => setTimeout(r, 50));
    }
    const after = await control(page, "dump");
    const seconds = (Date.now() - started) / 1000;
    const pageRate = (await page.evaluate(() => window.animationFrames)) / seconds;
    await page.touchscreen.touchEnd();
    await browser.close();
    console.log(`battle of level 0 played by touch at 1071x2379: ${pageRate.toFixed(1)} animation frames a second, ` +
      `${((after.elapsed - before.elapsed) * 60 / seconds).toFixed(1)} game frames a second`);
  }
} finally {
  await site.close();
  rmSync(work, { recursive: true, force: true });
}
