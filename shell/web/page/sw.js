// The offline copy: every file of one build, cached together under the build's name. A new
// build has a new name and the old copy is dropped once the new one is active.
//
// One download: on a first visit the page waits for this worker before it loads the game, so
// the game's files pass through it once and are kept as they pass. Only when an older copy is
// there (an update, seen while the old build runs) does the install fetch the whole new build
// ahead of the next visit.
const BUILD = "@BUILD@";
const FILES = [@FILES@];
const CACHE = "wingfire-" + BUILD;
// The small files of the page, fetched by the install itself in either case.
const PAGE = FILES.filter((file) => !/^wingfire\.(js|wasm|data)$/.test(file));

// The file of the build that a request names, or null ("./" and "index.html" are the page).
function buildFile(request) {
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return null;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length) || "./";
  return FILES.includes(name) ? name : null;
}

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => {
        const update = names.some((name) => name.startsWith("wingfire-") && name !== CACHE);
        return caches.open(CACHE).then((cache) =>
          cache.addAll((update ? FILES : PAGE).map((file) => new Request(file, { cache: "reload" }))));
      })
      .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith("wingfire-") && name !== CACHE)
        .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

// The cached file when there is one (the game starts with no network), else the network; a
// file of the build fetched from the network is kept. The page's address with a query
// (?seed=..) is the same page.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  const file = buildFile(event.request);
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(event.request, { ignoreSearch: true }).then((hit) => {
        if (hit) return hit;
        return fetch(event.request).then((response) => {
          if (file && response.ok && response.status === 200) {
            const key = new URL(file, self.registration.scope).href;
            event.waitUntil(cache.put(key, response.clone()).catch(() => {}));
          }
          return response;
        });
      })));
});
