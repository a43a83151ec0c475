// A phone plays the whole road by touch in headless Chromium, through the browser's own touch
// dispatch: the reward, the hangar, the level map, a battle flown by drags until it is won or
// lost, paused on the way with the game's button. Its progress then survives a reload, the game
// starts with no network from its offline copy, and a second tab leaves the saves alone.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import {
  centre, control, hasNode, launchBrowser, menuItems, openGame, phonePage, screenOf, serveSite, tapDesign,
  tapItem, waitForDump,
} from "./browser.mjs";

let site, browser, page;
before(async () => {
  site = await serveSite();
  browser = await launchBrowser();
  page = await phonePage(browser);
});
after(async () => {
  await browser?.close();
  await site?.close();
});

// What must survive: the store's balances and levels, and the save file.
const progress = (dump) => ({ money: dump.store.money, coin: dump.store.coin, store: dump.store, save: dump.save });

let atTheEnd = null;

test("the road, played by touch", { timeout: 420000 }, async () => {
  // A fixed clock, as the desktop tests use: the reward counts the minutes since the last one.
  await openGame(page, `${site.url}?clock=1700000000&seed=1`);
  const canvasBox = await page.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return { w: r.width, h: r.height, pixels: [document.getElementById("canvas").width, document.getElementById("canvas").height] };
  });
  // Sharp: the canvas has the screen's pixels (412x915 CSS pixels at 2.6), letterboxed whole.
  assert.deepEqual(canvasBox.pixels, [1071, 2379]);
  assert.ok(Math.abs(canvasBox.w - 412) < 1 && canvasBox.h <= 915.5, JSON.stringify(canvasBox));

  let dump = await waitForDump(page, (d) => screenOf(d) === "StartMenu", "the start menu", 60000);
  const startMoney = dump.store.money ?? 2000;
  // The menu takes touches once the screen's fade-in is over.
  await new Promise((r) => setTimeout(r, 2000));
  await tapItem(page, "reward_1.png");
  dump = await waitForDump(page, (d) => (d.store.money ?? 0) > startMoney, "the reward's money");

  await tapItem(page, "start_1.png");
  await waitForDump(page, (d) => screenOf(d) === "PlaneLayer", "the hangar");
  await tapItem(page, "start_1.png");
  dump = await waitForDump(page, (d) => screenOf(d) === "GameMapLayer" &&
    menuItems(d).some((i) => i.class === "Button" && i.tag === 0), "the level map");
  // The map scrolls in; tap level 0 once it has settled.
  await new Promise((r) => setTimeout(r, 1500));
  dump = await control(page, "dump");
  await tapDesign(page, centre(menuItems(dump).find((i) => i.class === "Button" && i.tag === 0).box));
  dump = await waitForDump(page, (d) => screenOf(d) === "CGameManager", "the battle", 30000);

  // The game's pause button pauses it; the same button goes on.
  await tapItem(page, "pause.png");
  dump = await waitForDump(page, (d) => d.paused === true, "the pause");
  const resume = menuItems(dump).find((i) => i.enabled !== false && i.frame && /resume|continue|goon|play/.test(i.frame));
  assert.ok(resume, "a resume item: " + JSON.stringify(menuItems(dump).map((i) => i.frame)));
  await tapDesign(page, centre(resume.box));
  await waitForDump(page, (d) => d.paused === false, "the game going on");

  // Fly: one finger held down, sweeping the plane from side to side, until the result screen.
  const toPage = (x, y) => page.evaluate((a, b) => window.wingfire.designToPage(a, b), x, y);
  let at = await toPage(320, 260);
  await page.touchscreen.touchStart(at.x, at.y);
  const started = Date.now();
  let step = 0;
  for (;;) {
    for (let i = 0; i < 10; ++i, ++step) {
      const x = 320 + 200 * Math.sin(step / 12);
      const y = 260 + 80 * Math.sin(step / 29);
      at = await toPage(x, y);
      await page.touchscreen.touchMove(at.x, at.y);
      await new Promise((r) => setTimeout(r, 50));
    }
    dump = await control(page, "dump");
    if (hasNode(dump, "CGameOver")) break;
    assert.ok(Date.now() - started < 300000, "the battle ended within five minutes");
  }
  await page.touchscreen.touchEnd();
  await page.evaluate(() => window.wingfire.saved());
  atTheEnd = progress(await control(page, "dump"));
  assert.ok(atTheEnd.money > startMoney, "the reward's money is kept");
});

test("a reload keeps every coin and the unlocked levels", { timeout: 120000 }, async () => {
  assert.ok(atTheEnd, "the road was played");
  await page.reload({ waitUntil: "load" });
  await page.waitForFunction(() => window.wingfire && window.wingfire.firstFrameAt !== undefined, { timeout: 60000 });
  const dump = await waitForDump(page, (d) => screenOf(d) === "StartMenu", "the start menu", 60000);
  assert.deepEqual(progress(dump), atTheEnd);
  assert.ok(dump.store.money > 2000, "the reward's money is still there");
});

test("with no network the game still starts, from its offline copy", { timeout: 120000 }, async () => {
  await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    return registration.active.state;
  });
  await page.setOfflineMode(true);
  try {
    await page.reload({ waitUntil: "load" });
    await page.waitForFunction(() => window.wingfire && window.wingfire.firstFrameAt !== undefined, { timeout: 60000 });
    const dump = await waitForDump(page, (d) => screenOf(d) === "StartMenu", "the start menu", 60000);
    assert.deepEqual(progress(dump), atTheEnd);
  } finally {
    await page.setOfflineMode(false);
  }
});

test("a second tab refuses to run and leaves the first one's saves alone", { timeout: 60000 }, async () => {
  const second = await phonePage(browser);
  await second.goto(site.url, { waitUntil: "load" });
  await second.waitForFunction(() => !document.getElementById("message").hidden, { timeout: 30000 });
  const text = await second.evaluate(() => document.getElementById("message").textContent);
  assert.match(text, /already open in another tab/);
  assert.equal(await second.evaluate(() => typeof window.Module), "undefined");
  await second.close();
  const dump = await control(page, "dump");
  assert.deepEqual(progress(dump), atTheEnd);
});
