// The page's layout on a handheld: the portrait frame whichever way the device was held when the
// page opened, the notice and the pause when a phone is turned sideways, the safe areas of a
// notched screen, and a page that loads without moving what was seen.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { control, hasNode, intoBattle, launchBrowser, openGame, PHONE, phonePage, screenOf, serveSite, siteDir } from "./browser.mjs";
import { decodePng } from "./png.mjs";

const CLOCK = "1700000000";
const TABLET = { width: 820, height: 1180, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const sideways = (device) => ({ ...device, width: device.height, height: device.width, isLandscape: true });

let site, browser;
before(async () => {
  site = await serveSite();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await site?.close();
});

// The canvas's pixels, its box on the page, the notice, as the page has them now.
function looks(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("canvas");
    const box = canvas.getBoundingClientRect();
    const turn = document.getElementById("turn");
    return {
      pixels: [canvas.width, canvas.height], box: [box.left, box.top, box.width, box.height], ratio: devicePixelRatio,
      window: [innerWidth, innerHeight], notice: turn.hidden ? null : turn.textContent,
    };
  });
}

// Turns the emulated device and waits until the page has seen it.
async function turnTo(page, viewport) {
  await page.setViewport(viewport);
  await page.waitForFunction((w, h) => innerWidth === w && innerHeight === h, {}, viewport.width, viewport.height);
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

test("a handheld opened sideways fills the upright screen at its own pixels", { timeout: 180000 }, async () => {
  const cases = [
    { name: "phone", device: PHONE, lang: "zh", notice: "请把手机竖过来" },
    { name: "tablet", device: TABLET, lang: "en", notice: null },
  ];
  for (const c of cases) {
    const page = await phonePage(browser);
    await page.setViewport(sideways(c.device));
    await openGame(page, `${site.url}?control&nosw&lang=${c.lang}&clock=${CLOCK}`);
    await control(page, "step 5");
    assert.equal((await looks(page)).notice, c.notice, `${c.name} held sideways`);
    await turnTo(page, c.device);
    const seen = await looks(page);
    const device = [Math.round(c.device.width * c.device.deviceScaleFactor), Math.round(c.device.height * c.device.deviceScaleFactor)];
    assert.deepEqual(seen.pixels, device, `${c.name}: the frame is the upright screen's pixels`);
    assert.equal(seen.notice, null);
    // The canvas covers the window, one of its pixels to one of the screen's.
    assert.ok(Math.abs(seen.box[2] - c.device.width) < 0.5 && Math.abs(seen.box[3] - c.device.height) < 0.5,
      `${c.name}: the canvas covers ${seen.box} of ${seen.window}`);
    assert.ok(Math.abs(seen.box[2] * seen.ratio - seen.pixels[0]) < 1, `${c.name}: ${seen.box[2]} CSS px at ${seen.ratio}`);
    await control(page, "step 200");
    const dump = await control(page, "dump");
    assert.equal(dump.ok, true);
    assert.equal(screenOf(dump), "StartMenu");
    await page.close();
  }
});

test("a phone turned sideways in a battle asks to be turned back and comes back paused", { timeout: 180000 }, async () => {
  const page = await phonePage(browser);
  await openGame(page, `${site.url}?control&nosw&seed=1&lang=en&clock=${CLOCK}`);
  assert.equal((await looks(page)).notice, null);
  await intoBattle(page);
  await turnTo(page, sideways(PHONE));
  assert.equal((await looks(page)).notice, "Turn your phone upright");
  await control(page, "step 30");
  const turned = await control(page, "dump");
  assert.equal(turned.paused, true, "the battle waits while the phone is sideways");
  assert.ok(hasNode(turned, "PauseLayer"));
  await turnTo(page, PHONE);
  assert.equal((await looks(page)).notice, null);
  await control(page, "step 30");
  const back = await control(page, "dump");
  assert.equal(back.paused, true, "upright again, the battle still waits for the player");
  const layers = [];
  const walk = (node) => {
    if (node.class === "PauseLayer") layers.push(node);
    (node.children || []).forEach(walk);
  };
  walk(back.scene);
  assert.equal(layers.length, 1, "one pause layer");
  await page.close();
});

test("the game's frame keeps inside a notched screen's safe areas", { timeout: 120000 }, async () => {
  const page = await phonePage(browser);
  const cdp = await page.target().createCDPSession();
  const insets = { top: 47, right: 0, bottom: 34, left: 0 };
  await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets });
  await openGame(page, `${site.url}?control&nosw&clock=${CLOCK}`);
  const seen = await looks(page);
  const [left, top, width, height] = seen.box;
  assert.ok(top >= insets.top - 0.5 && top + height <= PHONE.height - insets.bottom + 0.5, `canvas at ${seen.box}`);
  assert.ok(left >= 0 && left + width <= PHONE.width + 0.5, `canvas at ${seen.box}`);
  // It fills the safe area's height, at the screen's pixels.
  assert.ok(Math.abs(height - (PHONE.height - insets.top - insets.bottom)) < 0.5, `canvas at ${seen.box}`);
  assert.equal(seen.pixels[1], Math.round((PHONE.height - insets.top - insets.bottom) * PHONE.deviceScaleFactor));
  // The design area's bottom edge, where the HUD's buttons sit, is above the gesture bar.
  await control(page, "step 5");
  const corner = await page.evaluate(() => window.wingfire.designToPage(0, 0));
  assert.ok(corner.y <= PHONE.height - insets.bottom + 0.5, `design origin at ${JSON.stringify(corner)}`);
  await page.close();
});

test("a first visit moves nothing on the page while the game loads", { timeout: 120000 }, async () => {
  // A fresh profile, with its service worker: the page waits for it before it loads the game.
  const fresh = await launchBrowser();
  try {
    const page = await phonePage(fresh);
    await page.evaluateOnNewDocument(() => {
      window.layoutShifts = [];
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) {
          if (!entry.hadRecentInput) window.layoutShifts.push(entry.value);
        }
      }).observe({ type: "layout-shift", buffered: true });
    });
    await openGame(page, `${site.url}?clock=${CLOCK}`);
    await page.evaluate(() => new Promise((r) => setTimeout(r, 500)));
    const shifts = await page.evaluate(() => window.layoutShifts);
    assert.deepEqual(shifts, [], "no layout shift");
    // Nothing holds up the first paint: the style is in the page, its script deferred.
    const blocking = await page.evaluate(() => ({
      sheets: document.querySelectorAll('link[rel="stylesheet"]').length,
      scripts: [...document.querySelectorAll("head script[src]")].filter((s) => !s.defer && !s.async).map((s) => s.src),
      description: document.querySelector('meta[name="description"]')?.content || "",
    }));
    assert.deepEqual(blocking.scripts, []);
    assert.equal(blocking.sheets, 0);
    assert.ok(blocking.description.length > 50, "a description for search results");
    await page.close();
  } finally {
    await fresh.close();
  }
});

test("the maskable icons keep the plane inside the safe circle and the sky to every edge", () => {
  const manifest = JSON.parse(readFileSync(join(siteDir, "manifest.webmanifest"), "utf8"));
  const maskable = manifest.icons.filter((icon) => icon.purpose.split(" ").includes("maskable"));
  assert.deepEqual(maskable.map((icon) => icon.sizes).sort(), ["192x192", "512x512"]);
  for (const icon of maskable) {
    const { width, height, rgba } = decodePng(readFileSync(join(siteDir, icon.src)));
    assert.equal(`${width}x${height}`, icon.sizes);
    const at = (x, y) => rgba.subarray((y * width + x) * 4, (y * width + x) * 4 + 4);
    let plane = 0;
    for (let y = 0; y < height; ++y) {
      // The sky is one colour a row; the left edge shows it.
      const sky = at(0, y);
      for (let x = 0; x < width; ++x) {
        const p = at(x, y);
        assert.equal(p[3], 255, `${icon.src} opaque at ${x},${y}`);
        const differs = p[0] !== sky[0] || p[1] !== sky[1] || p[2] !== sky[2];
        if (!differs) continue;
        ++plane;
        const r = Math.hypot(x + 0.5 - width / 2, y + 0.5 - height / 2);
        assert.ok(r <= 0.4 * width, `${icon.src}: the plane at ${x},${y} is outside the safe circle`);
      }
    }
    assert.ok(plane > 0.05 * width * height, `${icon.src} shows the plane`);
  }
});
