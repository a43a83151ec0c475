// What the browser tests share: the page served from a build, and Debian's Chromium started
// headless with software WebGL, looking like a phone.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import assert from "node:assert/strict";
import puppeteer from "puppeteer-core";
import { startServer } from "../../shell/web/serve.mjs";

const here = dirname(fileURLToPath(import.meta.url));
export const sourceDir = resolve(here, "../..");
export const siteDir = resolve(process.env.WINGFIRE_WEB_SITE || join(sourceDir, "build-web"));
export const nativeBuild = resolve(process.env.WINGFIRE_NATIVE_BUILD || join(sourceDir, "build"));

// A phone held upright: about 412x915 CSS pixels at a pixel ratio of 2.6, touch on.
export const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true };

export function findChromium() {
  if (process.env.CHROMIUM && existsSync(process.env.CHROMIUM)) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error("no Chromium found: install Debian's chromium (scripts/setup.sh --web does) or set CHROMIUM");
}

// The files packed into the site's wingfire.data, as the page unpacks them: [path, bytes] for
// each path that passes the test. The pack's table is in wingfire.js.
export function packFiles(test = () => true) {
  const script = readFileSync(join(siteDir, "wingfire.js"), "utf8");
  const table = /loadPackage\((\{"files":.*?\})\);?\s*\}/s.exec(script);
  if (!table) throw new Error("no pack table in wingfire.js");
  const data = readFileSync(join(siteDir, "wingfire.data"));
  return JSON.parse(table[1]).files.filter((file) => test(file.filename))
    .map((file) => [file.filename, data.subarray(file.start, file.end)]);
}

// The site on a free loopback port. bytesServed() counts what went out on the wire (headers
// included) since the start or the last resetBytes(); requests() lists the paths asked for.
export async function serveSite() {
  if (!existsSync(join(siteDir, "wingfire.wasm"))) throw new Error(`no browser build in ${siteDir}: run scripts/web.sh --build-only`);
  const server = await startServer({ dir: siteDir, port: 0, host: "127.0.0.1" });
  const open = new Set();
  let closedBytes = 0;
  let base = 0;
  let asked = [];
  server.on("connection", (socket) => {
    open.add(socket);
    socket.on("close", () => {
      open.delete(socket);
      closedBytes += socket.bytesWritten;
    });
  });
  server.on("request", (request) => asked.push(request.url));
  const total = () => closedBytes + [...open].reduce((sum, socket) => sum + socket.bytesWritten, 0);
  return {
    server,
    url: `http://127.0.0.1:${server.address().port}/`,
    bytesServed: () => total() - base,
    resetBytes: () => {
      base = total();
      asked = [];
    },
    requests: () => asked.slice(),
    close: () => new Promise((r) => {
      server.closeAllConnections?.();
      server.close(r);
    }),
  };
}

// A fresh browser profile (its IndexedDB and caches), removed on close.
export async function launchBrowser() {
  const profile = mkdtempSync(join(tmpdir(), "wingfire-chromium-"));
  const args = [
    "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--disable-quic",
    `--user-data-dir=${profile}`,
    // Hidden or unfocused pages must keep their animation frames while the tests watch them.
    "--disable-background-timer-throttling", "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows",
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args, defaultViewport: null });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A page that looks like the phone, with the game's printed lines kept.
export async function phonePage(browser) {
  const page = await browser.newPage();
  await page.setViewport(PHONE);
  await page.emulateTimezone("UTC");
  page.on("pageerror", (error) => console.error("page error:", error.message));
  return page;
}

// Opens the game and waits until its first frame is drawn.
export async function openGame(page, url, timeout = 60000) {
  await page.goto(url, { waitUntil: "load", timeout });
  await page.waitForFunction(() => window.wingfire && window.wingfire.firstFrameAt !== undefined, { timeout });
}

export async function control(page, line) {
  const answer = await page.evaluate((l) => window.wingfire.control(l), line);
  return JSON.parse(answer);
}

// The scene's pressable items with the frame name of their first picture, and its buttons.
export function menuItems(dump) {
  const out = [];
  const walk = (node) => {
    if (node.visible === false) return;
    if (node.class.startsWith("MenuItem") || node.class === "Button") {
      const picture = (node.children || []).find((child) => child.frame);
      out.push({ class: node.class, tag: node.tag, frame: picture ? picture.frame : null, box: node.box, enabled: node.enabled });
    }
    (node.children || []).forEach(walk);
  };
  walk(dump.scene);
  return out;
}

export function hasNode(dump, className) {
  const walk = (node) => node.class === className || (node.children || []).some(walk);
  return walk(dump.scene);
}

export function screenOf(dump) {
  const top = dump.scene.children && dump.scene.children[0];
  return top ? top.class : "";
}

export const centre = (box) => ({ x: box[0] + box[2] / 2, y: box[1] + box[3] / 2 });

// Waits (real time) until the dump passes the test; returns that dump.
export async function waitForDump(page, test, what, timeout = 30000) {
  const end = Date.now() + timeout;
  let dump = null;
  while (Date.now() < end) {
    dump = await control(page, "dump");
    if (dump.ok && test(dump)) return dump;
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error(`timed out waiting for ${what}; the screen is ${dump ? screenOf(dump) : "unknown"}`);
}

// A real tap of the browser's touch input at a point in design units.
export async function tapDesign(page, point) {
  const at = await page.evaluate((x, y) => window.wingfire.designToPage(x, y), point.x, point.y);
  await page.touchscreen.tap(at.x, at.y);
}

export async function tapItem(page, frame) {
  const dump = await waitForDump(page, (d) => menuItems(d).some((i) => i.frame === frame), `the ${frame} item`);
  await tapDesign(page, centre(menuItems(dump).find((i) => i.frame === frame).box));
}

// Taps the centre of the first item that passes the test, through the control channel.
export async function tapWhere(page, test) {
  const item = menuItems(await control(page, "dump")).find(test);
  assert.ok(item, "an item to tap");
  return control(page, `tap ${item.box[0] + item.box[2] / 2} ${item.box[1] + item.box[3] / 2}`);
}

// From the start menu into a battle of level 0, frame by frame (the control channel's walk).
export async function intoBattle(page) {
  await control(page, "step 200");
  await tapWhere(page, (i) => i.frame === "start_1.png");
  await control(page, "step 90");
  await tapWhere(page, (i) => i.frame === "start_1.png");
  await control(page, "step 150");
  await tapWhere(page, (i) => i.class === "Button" && i.tag === 0);
  await control(page, "step 240");
  const dump = await control(page, "dump");
  assert.equal(screenOf(dump), "CGameManager");
  assert.equal(dump.paused, false);
}
