// Serves the built page: node serve.mjs DIR [--port N] [--host ADDR]. Only files inside DIR
// are served (no listing, no path outside it); compressible files go out gzipped when the
// browser asks for it, and the service worker is never cached by the browser's HTTP cache, so
// a new build is seen on the next visit.
import { createServer } from "node:http";
import { createReadStream, promises as fs } from "node:fs";
import { extname, join, normalize, resolve, sep } from "node:path";
import { createGzip } from "node:zlib";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".svg": "image/svg+xml",
};
const COMPRESSED = new Set([".html", ".js", ".mjs", ".css", ".json", ".webmanifest", ".wasm", ".data", ".svg"]);

export function parseArguments(argv) {
  const options = { dir: null, port: 8080, host: "127.0.0.1" };
  for (let i = 0; i < argv.length; ++i) {
    const arg = argv[i];
    if (arg === "--port" || arg === "--host") {
      const value = argv[++i];
      if (value === undefined) throw new Error(`${arg} needs a value`);
      if (arg === "--port") {
        if (!/^\d+$/.test(value) || +value > 65535) throw new Error(`--port needs a number from 0 to 65535, not ${value}`);
        options.port = +value;
      } else {
        options.host = value;
      }
    } else if (options.dir === null && !arg.startsWith("--")) {
      options.dir = arg;
    } else {
      throw new Error(`unknown argument ${arg}`);
    }
  }
  if (options.dir === null) throw new Error("usage: serve.mjs DIR [--port N] [--host ADDR]");
  return options;
}

// The file a request names, or null when it names nothing inside the root.
export function fileFor(root, url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, "http://x").pathname);
  } catch {
    return null;
  }
  if (path.includes("\0")) return null;
  if (path.endsWith("/")) path += "index.html";
  const file = normalize(join(root, path));
  return file === root || file.startsWith(root + sep) ? file : null;
}

export function startServer({ dir, port, host }) {
  const root = resolve(dir);
  const server = createServer(async (request, response) => {
    if (request.method !== "GET" && request.method !== "HEAD") {
      response.writeHead(405, { Allow: "GET, HEAD" }).end();
      return;
    }
    const file = fileFor(root, request.url);
    let stat = null;
    try {
      stat = file && (await fs.stat(file));
    } catch {
      stat = null;
    }
    if (!stat || !stat.isFile()) {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
      return;
    }
    const type = TYPES[extname(file)] || "application/octet-stream";
    const headers = {
      "Content-Type": type,
      // Always revalidated: the offline copy is the service worker's, not the HTTP cache's.
      "Cache-Control": "no-cache",
      "X-Content-Type-Options": "nosniff",
    };
    const gzip = COMPRESSED.has(extname(file)) && /\bgzip\b/.test(request.headers["accept-encoding"] || "");
    if (gzip) {
      headers["Content-Encoding"] = "gzip";
      headers["Vary"] = "Accept-Encoding";
    } else {
      headers["Content-Length"] = stat.size;
    }
    response.writeHead(200, headers);
    if (request.method === "HEAD") {
      response.end();
      return;
    }
    const stream = createReadStream(file);
    stream.on("error", () => response.destroy());
    if (gzip) stream.pipe(createGzip({ level: 6 })).pipe(response);
    else stream.pipe(response);
  });
  return new Promise((resolveListening, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolveListening(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  let options;
  try {
    options = parseArguments(process.argv.slice(2));
  } catch (error) {
    console.error(`serve: ${error.message}`);
    process.exit(2);
  }
  startServer(options).then((server) => {
    const { port } = server.address();
    const shown = options.host === "0.0.0.0" || options.host === "::" ? "<this machine's address>" : options.host;
    console.log(`Wingfire is served at http://${shown.includes(":") ? `[${shown}]` : shown}:${port}/ (Ctrl+C stops)`);
  }, (error) => {
    console.error(`serve: cannot listen on ${options.host}:${options.port}: ${error.message}`);
    process.exit(1);
  });
}
