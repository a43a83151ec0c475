// The browser build is the desktop's game: with the same seed, clock and commands the control
// channel answers byte for byte alike, the pictures of the start menu and of a battle differ only
// where the two renderers draw edges differently, and a recording made by the desktop program
// replays in the browser to the same end state.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { launchBrowser, menuItems, phonePage, screenOf, serveSite } from "./browser.mjs";
import { desktopProgram, hasDesktopProgram, packFontsEnvironment, startDesktop } from "./desktop.mjs";
import { decodePng, differingShare } from "./png.mjs";

const SEED = "1";
const CLOCK = "1700000000";
const FRAME = "1071x2379";
// Measured at 1071x2379: 2.7 % of the start menu's pixels and 0.8 % of a battle frame's differ by
// more than 24 of 255 in a channel. The desktop draws with SDL's software renderer, the browser
// with the engine's GL renderer over WebGL, and they sample scaled sprites and glyph edges
// differently (the menu's large scaled title and buttons show it most). The bounds are about
// twice that; a wrong picture (another screen, a missing layer, a shifted layout) differs in far
// more.
const TOLERANCE = 24;
const MAX_SHARE = { menu: 0.06, battle: 0.03 };

let site, browser, work;
before(async () => {
  site = await serveSite();
  browser = await launchBrowser();
  work = mkdtempSync(join(tmpdir(), "wingfire-same-"));
});
after(async () => {
  await browser?.close();
  await site?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// The same walk from the start menu into a battle, decided from each side's own answers.
async function walk(send, shoot) {
  const answers = [];
  const ask = async (line) => {
    const text = await send(line);
    answers.push(text);
    return JSON.parse(text);
  };
  const tapFrame = async (dump, test) => {
    const item = menuItems(dump).find(test);
    assert.ok(item, "an item to tap on " + screenOf(dump));
    await ask(`tap ${item.box[0] + item.box[2] / 2} ${item.box[1] + item.box[3] / 2}`);
  };
  await ask("step 200");
  let dump = await ask("dump");
  assert.equal(screenOf(dump), "StartMenu");
  const menu = await shoot("menu");
  await tapFrame(dump, (i) => i.frame === "start_1.png");
  await ask("step 90");
  await tapFrame(await ask("dump"), (i) => i.frame === "start_1.png");
  await ask("step 150");
  await tapFrame(await ask("dump"), (i) => i.class === "Button" && i.tag === 0);
  await ask("step 240");
  dump = await ask("dump");
  assert.equal(screenOf(dump), "CGameManager");
  const battle = await shoot("battle");
  return { answers, menu, battle };
}

test("the same commands give the same answers and nearly the same pictures", { skip: !hasDesktopProgram() && "no desktop build", timeout: 240000 }, async () => {
  // The desktop draws with the browser's own font files, not with whatever the machine has.
  const fonts = packFontsEnvironment(join(work, "fontconfig"));
  const desktop = startDesktop(["--offscreen", "--seed", SEED, "--clock", CLOCK, "--frame", FRAME, "--data-dir", join(work, "desktop")], fonts);
  const native = await walk((line) => desktop.send(line), async (name) => {
    const file = join(work, `desktop-${name}.png`);
    assert.equal(JSON.parse(await desktop.send(`screenshot ${file}`)).ok, true);
    return decodePng(readFileSync(file));
  });
  await desktop.quit();

  const page = await phonePage(browser);
  await page.goto(`${site.url}?control&nosw&seed=${SEED}&clock=${CLOCK}&frame=${FRAME}`, { waitUntil: "load" });
  await page.waitForFunction(() => window.wingfire && window.wingfire.firstFrameAt !== undefined, { timeout: 60000 });
  const web = await walk((line) => page.evaluate((l) => window.wingfire.control(l), line), async (name) => {
    const file = `/tmp/${name}.png`;
    const answer = await page.evaluate((f) => window.wingfire.control(`screenshot ${f}`), file);
    assert.equal(JSON.parse(answer).ok, true, answer);
    const bytes = await page.evaluate((f) => Array.from(window.wingfire.readFile(f)), file);
    return decodePng(Uint8Array.from(bytes));
  });
  await page.close();

  for (let i = 0; i < native.answers.length; ++i) {
    const a = web.answers[i], b = native.answers[i];
    if (a === b) continue;
    let at = 0;
    while (a[at] === b[at]) ++at;
    assert.fail(`answer ${i} differs at ${at}:\n browser: ...${a.slice(Math.max(0, at - 150), at + 150)}\n desktop: ...${b.slice(Math.max(0, at - 150), at + 150)}`);
  }
  const shares = {};
  for (const name of ["menu", "battle"]) {
    shares[name] = differingShare(native[name], web[name], TOLERANCE);
    assert.ok(shares[name] < MAX_SHARE[name], `${name}: ${(100 * shares[name]).toFixed(2)} % of the pixels differ`);
  }
  console.log(`pixels differing: start menu ${(100 * shares.menu).toFixed(2)} %, battle ${(100 * shares.battle).toFixed(2)} %`);
});

test("a recording made by the desktop program replays in the browser to the same end state", { skip: !hasDesktopProgram() && "no desktop build", timeout: 300000 }, async () => {
  const recording = join(work, "level0.json");
  const out = execFileSync(desktopProgram, ["--headless", "--autoplay", "--record", recording, "--seed", "3", "--clock", CLOCK,
    "--data-dir", join(work, "recorder")], { env: { ...process.env, SDL_AUDIODRIVER: "dummy", TZ: "UTC" }, encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
  assert.match(out, /"won":true|"finished":true/);
  const page = await phonePage(browser);
  const text = readFileSync(recording, "utf8");
  await page.evaluateOnNewDocument((t) => { window.wingfireRecording = t; }, text);
  await page.goto(`${site.url}?nosw`, { waitUntil: "load" });
  await page.waitForFunction(() => window.wingfire && window.wingfire.output.some((l) => /^replay: /.test(l)),
    { timeout: 280000, polling: 1000 });
  const lines = await page.evaluate(() => window.wingfire.output.filter((l) => /^replay: /.test(l)));
  assert.match(lines[0], /^replay: identical end state after \d+ frames/, lines.join("\n"));
  await page.close();
});
