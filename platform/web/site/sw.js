// Keeps the whole site so the game installs, starts and starts again offline.
// The build writes the version (a hash of every file's bytes) and the file
// list in here; each version has a cache of its own. A new version installs
// beside the old one and waits until no page of the old one is open (or the
// page's "Start again" asks it to take over), then drops the old cache: a
// page never mixes the files of two versions.
'use strict';

const VERSION = '@VERSION@';
const FILES = ['@FILES@'];
const CACHE = 'tumblewick-' + VERSION;

self.addEventListener('install', (event) => {
  // Files the browser already holds for this version come from its own cache
  // when the host allows it, so a first visit does not fetch them twice.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('tumblewick-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
  else if (event.data === 'version' && event.source) event.source.postMessage({ version: VERSION });
});

// The site's files from the cache whatever the query (the test build's
// options ride on it); anything else from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(request, { ignoreSearch: true });
    if (kept) return kept;
    if (request.mode === 'navigate') {
      const page = await cache.match('./');
      if (page) return page;
    }
    return fetch(request);
  })());
});
