// The page's offline copy. tools/web/write-worker.mjs writes the version and the file list with
// each file's SHA-256 below when the site is built, so every build that changes a file (or this
// worker) is a new worker, and the browser installs it next to the old one.
//
// One version is served whole or not at all: a worker installs only when every file it fetched
// matches its hash (a server updated halfway, or a stale HTTP cache, fails the install and it is
// tried again at a later visit), and the page serves itself only from the cache of the worker that
// controls it. A new worker waits until the page asks it to take over, which the page does at its
// start, before the game loads, and then reloads; activating drops every older copy.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'breadfront-' + VERSION;
const PREFIX = 'breadfront-';

async function digest(buffer) {
  const bytes = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(bytes, b => b.toString(16).padStart(2, '0')).join('');
}

self.addEventListener('install', event => {
  event.waitUntil((async () => {
    // The same version is the same worker, files and all: its cache exists already only when this
    // very worker is installed again while it serves (it is filled again in place with the same
    // files), so a failed attempt removes only a cache it made itself.
    const existed = await caches.has(CACHE);
    const cache = await caches.open(CACHE);
    try {
      for (const [name, hash] of Object.entries(FILES)) {
        const response = await fetch(new Request(name, { cache: 'reload' }));
        if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
        const got = await digest(await response.clone().arrayBuffer());
        if (got !== hash) throw new Error(`${name} is not the file of version ${VERSION} (the server has another version)`);
        await cache.put(name, response);
      }
    } catch (e) {
      if (!existed) await caches.delete(CACHE);
      throw e;
    }
  })());
});

self.addEventListener('activate', event => {
  event.waitUntil((async () => {
    for (const key of await caches.keys())
      if (key.startsWith(PREFIX) && key !== CACHE) await caches.delete(key);
    await self.clients.claim();
  })());
});

self.addEventListener('message', event => {
  if (event.data === 'activate') {
    console.log(`breadfront offline copy ${VERSION}: taking over from the old version`);
    event.waitUntil(self.skipWaiting());
  }
  else if (event.data === 'version' && event.source) event.source.postMessage({ version: VERSION });
});

// The site's own files come from this version's cache; the address's query (?args=...) does not
// make another page. Everything else goes to the network as usual.
self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  if (name === '') name = 'index.html';
  if (!Object.prototype.hasOwnProperty.call(FILES, name)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(name);
    // Only while this version's copy is incomplete (its install failed and was retried); the
    // network then serves what it has.
    return hit || fetch(request);
  })());
});
