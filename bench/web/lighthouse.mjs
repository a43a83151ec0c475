// Lighthouse's mobile audit of the browser build, for docs/performance.md (not run by CI):
//   (cd /some/scratch && npm install lighthouse)
//   LIGHTHOUSE=/some/scratch/node_modules/.bin/lighthouse node bench/web/lighthouse.mjs [SITE_DIR]
// Serves SITE_DIR (build-web/ by default) on a free loopback port, audits it RUNS times (3 by
// default) with Lighthouse's mobile defaults in the Chromium the browser tests use, and prints
// each category's median score and the median cumulative layout shift.
import { execFile } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { findChromium, siteDir } from "../../tests/web/browser.mjs";
import { startServer } from "../../shell/web/serve.mjs";

const lighthouse = process.env.LIGHTHOUSE;
if (!lighthouse) {
  console.error("lighthouse.mjs: set LIGHTHOUSE to the lighthouse program (npm install lighthouse in a scratch folder)");
  process.exit(2);
}
const dir = resolve(process.argv[2] || siteDir);
const RUNS = Number(process.env.RUNS || 3);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const server = await startServer({ dir, port: 0, host: "127.0.0.1" });
const url = `http://127.0.0.1:${server.address().port}/`;
const work = mkdtempSync(join(tmpdir(), "wingfire-lighthouse-"));
const scores = {};
const shifts = [];
try {
  const flags = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run"];
  if (process.getuid?.() === 0) flags.push("--no-sandbox");
  for (let i = 0; i < RUNS; ++i) {
    const report = join(work, `report-${i}.json`);
    // The CLI runs its own Chromium; the server answers from this process, so it must not block.
    await new Promise((done, fail) => {
      execFile(lighthouse, [url, "--quiet", "--output=json", `--output-path=${report}`, `--chrome-flags=${flags.join(" ")}`],
        { env: { ...process.env, CHROME_PATH: findChromium() } }, (error) => (error ? fail(error) : done()));
    });
    const result = JSON.parse(readFileSync(report, "utf8"));
    for (const [id, category] of Object.entries(result.categories)) {
      (scores[id] ||= []).push(Math.round(category.score * 100));
    }
    shifts.push(result.audits["cumulative-layout-shift"].numericValue);
    if (i === 0) {
      const failed = Object.values(result.audits)
        .filter((a) => a.scoreDisplayMode !== "informative" && a.scoreDisplayMode !== "notApplicable" &&
          a.scoreDisplayMode !== "manual" && a.score !== null && a.score < 0.9)
        .map((a) => a.id);
      console.log(`lighthouse ${result.lighthouseVersion}; audits below 0.9: ${failed.join(", ") || "none"}`);
    }
  }
} finally {
  server.close();
  rmSync(work, { recursive: true, force: true });
}
for (const [id, values] of Object.entries(scores)) console.log(`${id}: ${median(values)} (${values.join(", ")})`);
console.log(`cumulative layout shift: ${median(shifts).toFixed(3)} (${shifts.map((s) => s.toFixed(3)).join(", ")})`);
