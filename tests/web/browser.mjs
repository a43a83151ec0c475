// What the browser tests share: the page served from a build, and Debian's Chromium started
// headless with software WebGL, looking like a phone.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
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

// The site on a free loopback port.
export async function serveSite() {
  if (!existsSync(join(siteDir, "wingfire.wasm"))) throw new Error(`no browser build in ${siteDir}: run scripts/web.sh --build-only`);
  const server = await startServer({ dir: siteDir, port: 0, host: "127.0.0.1" });
  return { server, url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) };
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
