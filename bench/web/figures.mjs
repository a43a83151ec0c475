// The browser build's figures for docs/performance.md, beside the native ones of the same run:
//   node bench/web/figures.mjs        (after scripts/web.sh --build-only and a native build/)
// It prints: the time from opening the page to its first frame (served locally, a fresh
// profile each time), the download size of the code and of the pack (gzip), the frame step of the
// busiest battle (level 14, plane 6, ten enemies up) in WebAssembly against the native headless
// step (a desktop recording replayed, nothing drawn), and the frames a second the page runs and
// the game steps in a battle played by touch (level 0, drawn with WebGL at the phone's pixels).
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import {
  centre, control, launchBrowser, menuItems, openGame, phonePage, screenOf, serveSite, siteDir, tapDesign, tapItem,
  waitForDump,
} from "../../tests/web/browser.mjs";
import { desktopProgram } from "../../tests/web/desktop.mjs";

const RUNS = Number(process.env.RUNS || 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const env = { ...process.env, SDL_AUDIODRIVER: "dummy", TZ: "UTC" };
const work = mkdtempSync(join(tmpdir(), "wingfire-figures-"));

const gz = (file) => gzipSync(readFileSync(join(siteDir, file)), { level: 6 }).length;
const mb = (bytes) => (bytes / 1048576).toFixed(2) + " MB";
const code = gz("wingfire.wasm") + gz("wingfire.js");
console.log(`download, gzip: code ${mb(code)} (wasm ${mb(statSync(join(siteDir, "wingfire.wasm")).size)} raw), ` +
  `pack ${mb(gz("wingfire.data"))} (${mb(statSync(join(siteDir, "wingfire.data")).size)} raw)`);

const site = await serveSite();
try {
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

  // The busiest battle, recorded by the desktop's autopilot.
  const recording = join(work, "busiest.json");
  execFileSync(desktopProgram, ["--headless", "--autoplay", "--unlock-all", "--level", "14", "--plane", "6", "--record", recording,
    "--seed", "5", "--clock", "1700000000", "--data-dir", join(work, "recorder")], { env, stdio: "ignore" });
  // The native figure is the whole process less a process that starts the game and runs one frame.
  const startUps = [];
  for (let i = 0; i < RUNS; ++i) {
    const started = process.hrtime.bigint();
    execFileSync(desktopProgram, ["--headless", "--frames", "1", "--data-dir", join(work, `start${i}`)], { env, stdio: "ignore" });
    startUps.push(Number(process.hrtime.bigint() - started) / 1e6);
  }
  const nativeTimes = [];
  for (let i = 0; i < RUNS; ++i) {
    const started = process.hrtime.bigint();
    const out = execFileSync(desktopProgram, ["--headless", "--replay", recording], { env, encoding: "utf8" });
    nativeTimes.push(Number(process.hrtime.bigint() - started) / 1e6);
    if (!/identical end state/.test(out)) throw new Error("native replay: " + out);
  }
  const replayInBrowser = async () => {
    const browser = await launchBrowser();
    const page = await phonePage(browser);
    await page.evaluateOnNewDocument((text) => { window.wingfireRecording = text; }, readFileSync(recording, "utf8"));
    await page.goto(`${site.url}?nosw`, { waitUntil: "load" });
    await page.waitForFunction(() => window.wingfire && window.wingfire.output.some((l) => /replay took/.test(l)),
      { timeout: 170000, polling: 500 });
    const lines = await page.evaluate(() => window.wingfire.output);
    await browser.close();
    if (!lines.some((l) => /identical end state/.test(l))) throw new Error("browser replay: " + lines.join("\n"));
    const frameCount = Number(/after (\d+) frames/.exec(lines.find((l) => /identical end state/.test(l)))[1]);
    return { ms: Number(/replay took (\d+) ms/.exec(lines.find((l) => /replay took/.test(l)))[1]), frames: frameCount };
  };
  const undrawn = [];
  let frameCount = 0;
  for (let i = 0; i < RUNS; ++i) {
    const run = await replayInBrowser();
    undrawn.push(run.ms);
    frameCount = run.frames;
  }
  const nativeStep = ((median(nativeTimes) - median(startUps)) / frameCount) * 1000;
  const webStep = (median(undrawn) / frameCount) * 1000;
  console.log(`busiest battle, ${frameCount} frames, nothing drawn: native headless ${nativeStep.toFixed(1)} µs a frame ` +
    `(the process less its start-up), WebAssembly ${webStep.toFixed(1)} µs a frame: ${(webStep / nativeStep).toFixed(2)}x`);

  // Frames in a battle played by touch: the page's animation frames and the game's frames (its
  // elapsed time at 60 frames a second) over ten seconds of flying.
  {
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
