// A phone's life around the game: a first visit downloads it once, a hidden page is silent and
// comes back to a paused battle, the saves survive the site's storage being cleared under the
// page, and the page's control function answers while the game still loads.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { gzipSync } from "node:zlib";
import {
  control, hasNode, intoBattle, launchBrowser, openGame, packFiles, phonePage, screenOf, serveSite, siteDir, tapWhere,
} from "./browser.mjs";

const CLOCK = "1700000000";
let site, browser;
before(async () => {
  site = await serveSite();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await site?.close();
});

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// Hides the page the way a phone does when another app comes forward, for `ms`.
async function hideFor(page, ms, whileHidden = async () => {}) {
  const other = await browser.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.hidden, { timeout: 5000 });
  await pause(ms);
  const seen = await whileHidden();
  await page.bringToFront();
  await other.close();
  await page.waitForFunction(() => !document.hidden, { timeout: 5000 });
  return seen;
}

test("a first visit downloads the game once", { timeout: 180000 }, async () => {
  const fresh = await launchBrowser();
  try {
    const page = await phonePage(fresh);
    site.resetBytes();
    await openGame(page, `${site.url}?clock=${CLOCK}`);
    // The offline copy is complete once the worker has kept every file of the build.
    await page.waitForFunction(async () => {
      const names = await caches.keys();
      const name = names.find((n) => n.startsWith("wingfire-"));
      if (!name) return false;
      const kept = (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname);
      return ["wingfire.js", "wingfire.wasm", "wingfire.data"].every((f) => kept.some((p) => p.endsWith("/" + f)));
    }, { timeout: 60000, polling: 500 });
    const served = site.bytesServed();
    const requests = site.requests();
    // What one download of the code and the pack weighs, gzipped as the server sends it.
    const oneDownload = ["wingfire.js", "wingfire.wasm", "wingfire.data"]
      .reduce((sum, f) => sum + gzipSync(readFileSync(join(siteDir, f)), { level: 6 }).length, 0);
    console.log(`first visit: ${(served / 1048576).toFixed(2)} MB served, code and pack ${(oneDownload / 1048576).toFixed(2)} MB gzipped; ` +
      `${requests.length} requests`);
    for (const f of ["wingfire.wasm", "wingfire.data"]) {
      assert.equal(requests.filter((r) => r.split("?")[0] === "/" + f).length, 1, `${f} asked for once: ${requests.join(" ")}`);
    }
    assert.ok(served <= 1.05 * oneDownload, `${served} bytes served for ${oneDownload}`);
    await page.close();
  } finally {
    await fresh.close();
  }
});

test("the pack ships no contact sheet, and fonts cut down to what the game draws", () => {
  const files = packFiles();
  assert.ok(files.some(([name]) => name === "/assets/Image/bg1.png"), "a picture of the game");
  assert.deepEqual(files.filter(([name]) => /contact_sheet/.test(name)).map(([name]) => name), []);
  const fonts = files.filter(([name]) => /\.tt[fc]$/.test(name));
  assert.equal(fonts.length, 4, fonts.map(([name]) => name).join(" "));
  const bytes = fonts.reduce((sum, [, data]) => sum + data.length, 0);
  // The faces in full weigh 7 MB, the Chinese one 5.2 MB of it.
  assert.ok(bytes < 1048576, `${bytes} bytes of fonts`);
});

test("the control function answers while the game is still loading", { timeout: 60000 }, async () => {
  const page = await phonePage(browser);
  await page.setRequestInterception(true);
  let release;
  const held = new Promise((r) => { release = r; });
  page.on("request", async (request) => {
    if (new URL(request.url()).pathname.endsWith("/wingfire.js")) await held;
    request.continue();
  });
  await page.goto(`${site.url}?control&nosw`, { waitUntil: "domcontentloaded" });
  await page.waitForFunction(() => window.wingfire !== undefined);
  const early = JSON.parse(await page.evaluate(() => window.wingfire.control("dump")));
  assert.equal(early.ok, false);
  assert.match(early.error, /still loading/);
  release();
  await page.waitForFunction(() => window.wingfire.firstFrameAt !== undefined, { timeout: 60000 });
  assert.equal((await control(page, "dump")).ok, true);
  await page.close();
});

test("a hidden page comes back to a paused battle", { timeout: 120000 }, async () => {
  const page = await phonePage(browser);
  await openGame(page, `${site.url}?control&nosw&seed=1&clock=${CLOCK}`);
  await intoBattle(page);
  await hideFor(page, 1000);
  await control(page, "step 30");
  const dump = await control(page, "dump");
  assert.equal(dump.paused, true, "the battle waits for the player");
  assert.ok(hasNode(dump, "PauseLayer"), "under its pause layer");
  await page.close();
});

test("a hidden page is silent and sounds again when shown", { timeout: 120000 }, async () => {
  const page = await phonePage(browser);
  await openGame(page, `${site.url}?nosw&seed=1&clock=${CLOCK}`);
  // Browsers start sound on the first gesture.
  await page.touchscreen.tap(200, 400);
  const state = () => page.evaluate(() => window.Module.SDL2 && window.Module.SDL2.audioContext && window.Module.SDL2.audioContext.state);
  await page.waitForFunction(() => window.Module.SDL2?.audioContext?.state === "running", { timeout: 10000 });
  const hidden = await hideFor(page, 1000, state);
  assert.equal(hidden, "suspended");
  await page.waitForFunction(() => window.Module.SDL2.audioContext.state === "running", { timeout: 10000 });
  assert.equal(await state(), "running");
  await page.close();
});

test("clearing the site's storage while playing loses no progress, and a save that cannot be kept says so", { timeout: 120000 }, async () => {
  const origin = new URL(site.url).origin;
  const page = await phonePage(browser);
  // The browser is asked to keep the saves once there is progress, not before.
  await page.evaluateOnNewDocument(() => {
    window.persistAsked = 0;
    if (navigator.storage) {
      const persist = navigator.storage.persist.bind(navigator.storage);
      navigator.storage.persist = () => {
        ++window.persistAsked;
        return persist();
      };
    }
  });
  const cdp = await page.target().createCDPSession();
  await openGame(page, `${site.url}?control&nosw&seed=1&clock=${CLOCK}`);
  await control(page, "step 200");
  const before = await control(page, "dump");
  assert.equal(screenOf(before), "StartMenu");
  assert.equal(await page.evaluate(() => window.wingfire.saved()), true);
  assert.equal(await page.evaluate(() => window.persistAsked), 0, "no progress yet");
  await cdp.send("Storage.clearDataForOrigin", { origin, storageTypes: "indexeddb" });
  await tapWhere(page, (i) => i.frame === "reward_1.png");
  await control(page, "step 10");
  assert.equal(await page.evaluate(() => window.wingfire.saved()), true, "the save after the clearing went through");
  const earned = (await control(page, "dump")).store.money;
  assert.ok(earned > (before.store.money ?? 0), "the reward paid");
  await page.waitForFunction(() => window.Module.wingfirePersisted !== undefined, { timeout: 10000 });
  assert.equal(await page.evaluate(() => window.persistAsked), 1, "asked once the reward was claimed");

  await page.reload({ waitUntil: "load" });
  await page.waitForFunction(() => window.wingfire && window.wingfire.firstFrameAt !== undefined, { timeout: 60000 });
  await control(page, "step 200");
  assert.equal((await control(page, "dump")).store.money, earned, "the progress came back after a reload");

  // Storage that stays unusable: one notice, and the game goes on.
  await cdp.send("Storage.clearDataForOrigin", { origin, storageTypes: "indexeddb" });
  await page.evaluate(() => {
    Object.defineProperty(window, "indexedDB", { configurable: true, value: { open() { throw new Error("no storage here"); } } });
  });
  for (let i = 0; i < 2; ++i) {
    assert.equal(await page.evaluate(() => window.wingfire.saved()), false);
  }
  await control(page, "step 5");
  const texts = [];
  const walk = (node) => {
    if (node.text) texts.push(node.text);
    (node.children || []).forEach(walk);
  };
  walk((await control(page, "dump")).scene);
  assert.equal(texts.filter((t) => /cannot be saved|无法保存/.test(t)).length, 1, texts.join(" | "));
  await page.close();
});
