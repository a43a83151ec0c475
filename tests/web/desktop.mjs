// The desktop program driven over its control channel, as the browser's page function is.
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { nativeBuild, packFiles } from "./browser.mjs";

export const desktopProgram = join(nativeBuild, "shell/desktop/wingfire");

export function hasDesktopProgram() {
  return existsSync(desktopProgram);
}

const xmlText = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

// A fontconfig set-up that knows only the fonts the browser's pack ships, with the pack's
// aliases, so that the desktop draws with the same faces whatever fonts the machine has. Returns
// the environment that points the desktop program at it.
export function packFontsEnvironment(dir) {
  const fonts = join(dir, "fonts");
  mkdirSync(fonts, { recursive: true });
  let aliases = "";
  for (const [name, bytes] of packFiles((path) => path.startsWith("/assets/fonts/"))) {
    const base = name.slice("/assets/fonts/".length);
    if (base === "aliases.txt") aliases = bytes.toString("utf8");
    else writeFileSync(join(fonts, base), bytes);
  }
  const rules = aliases.split("\n").map((line) => line.replace(/#.*/, "").trim()).filter(Boolean)
    .map((line) => line.split("=").map((part) => part.trim()))
    .filter((pair) => pair.length === 2 && pair[0] && pair[1])
    .map(([name, family]) => `  <alias binding="same"><family>${xmlText(name)}</family><prefer><family>${xmlText(family)}</family></prefer></alias>`);
  const conf = join(dir, "fonts.conf");
  writeFileSync(conf, `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>${xmlText(fonts)}</dir>
  <cachedir>${xmlText(join(dir, "cache"))}</cachedir>
${rules.join("\n")}
</fontconfig>
`);
  return { FONTCONFIG_FILE: conf };
}

// Starts `wingfire --control ARGS`; send(line) resolves with the answer's text.
export function startDesktop(args, env = {}) {
  const child = spawn(desktopProgram, ["--control", ...args], {
    stdio: ["pipe", "pipe", "ignore"],
    env: { ...process.env, SDL_AUDIODRIVER: "dummy", TZ: "UTC", ...env },
  });
  const waiting = [];
  createInterface({ input: child.stdout }).on("line", (line) => {
    if (line.startsWith("{") && waiting.length) waiting.shift()(line);
  });
  return {
    send(line) {
      return new Promise((resolve) => {
        waiting.push(resolve);
        child.stdin.write(line + "\n");
      });
    },
    async quit() {
      const closed = new Promise((resolve) => child.on("close", resolve));
      child.stdin.end("quit\n");
      return closed;
    },
  };
}
