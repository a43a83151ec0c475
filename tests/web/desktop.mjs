// The desktop program driven over its control channel, as the browser's page function is.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { nativeBuild } from "./browser.mjs";

export const desktopProgram = join(nativeBuild, "shell/desktop/wingfire");

export function hasDesktopProgram() {
  return existsSync(desktopProgram);
}

// Starts `wingfire --control ARGS`; send(line) resolves with the answer's text.
export function startDesktop(args) {
  const child = spawn(desktopProgram, ["--control", ...args], {
    stdio: ["pipe", "pipe", "ignore"],
    env: { ...process.env, SDL_AUDIODRIVER: "dummy", TZ: "UTC" },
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
