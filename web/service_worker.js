// The page's service worker: keeps the site's files in a cache of this build's own, and serves
// them from it, so that after one visit the page starts, and converts a dropped model, without
// the network. The build puts the site's files ahead of it (service_worker.cmake), as
// self.robotSite: each file's name and the SHA-256 of its bytes, and the site's version, a hash
// of them all and of this script, which names the cache. A file is kept only when its bytes are this build's, so that no start runs robot.js of
// one build with robot.wasm of another.
//
// Installing keeps the viewer's files (all but the converter's) under the new name, all or none;
// a page that has started asks the new version to take over, and activating then deletes every
// other cache and takes over the open pages, which say that a new version is ready (page.js). The converter's files are kept on their first use, all together
// (keeping them at once would add them to every first visit).
'use strict';

// { version, files: { name: SHA-256 in hex } }, written by the build.
const site = self.robotSite;
// The converter's files: fetched by the page only when a file needs converting.
const converterFiles = ['convert.js', 'convert_worker.js', 'convert_run.js', 'robot-import.js',
                        'robot-import.wasm'];
// The page itself, for the site's folder (its address ends in "/").
const pageFile = 'index.html';
const cacheName = `robot-${site.version}`;
const viewerFiles = Object.keys(site.files).filter((name) => !converterFiles.includes(name));

// The address of the site's file `name`.
function addressOf(name) {
  return new URL(name, self.registration.scope).href;
}

// The site's file that `request` asks for (null: none), by its address within the scope.
function fileOf(request) {
  if (request.method !== 'GET') {
    return null;
  }
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) {
    return null;
  }
  const name = url.pathname.slice(scope.pathname.length) || pageFile;
  return Object.prototype.hasOwnProperty.call(site.files, name) ? name : null;
}

async function sha256(response) {
  const digest = await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer());
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// This build's `name` from the network: the browser's HTTP cache may answer (the page has just
// downloaded the same files), unless what it holds is another build's; rejects when the server
// has no such file, or has another build's.
async function fetchOwn(name) {
  for (const mode of ['default', 'reload']) {
    const response = await fetch(addressOf(name), { cache: mode });
    if (!response.ok) {
      throw new Error(`${name}: ${response.status}`);
    }
    if (await sha256(response) === site.files[name]) {
      return response;
    }
  }
  throw new Error(`${name} is another build's`);
}

// Keeps the `responses` (promises of them) to `names`, all or none, once all are in.
async function keep(names, responses) {
  const answers = await Promise.all(responses);
  const cache = await caches.open(cacheName);
  await Promise.all(names.map((name, k) => cache.put(addressOf(name), answers[k].clone())));
}

// The converter's files on their way, all together, from their first use: { fetched (a promise
// of each file's response), kept (settles once all are kept) }; null before it, or when keeping
// them failed (tried again at the next use).
let converter = null;
function fetchConverter() {
  if (!converter) {
    const fetched = converterFiles.map(fetchOwn);
    const kept = keep(converterFiles, fetched);
    fetched.forEach((response) => response.catch(() => {}));
    kept.catch(() => {
      converter = null;
    });
    converter = { fetched, kept };
  }
  return converter;
}

// The site's file `name`, from the cache; when it is not there (the converter before its first
// use, a cache that the browser cleared), from the network, as the page would fetch it without
// a worker. The converter's files are fetched all at once at the first that is asked for, each
// answered as it comes, and kept once all have come.
async function answer(event, name) {
  const cache = await caches.open(cacheName);
  const kept = await cache.match(addressOf(name));
  if (kept) {
    return kept;
  }
  const at = converterFiles.indexOf(name);
  if (at >= 0) {
    const { fetched, kept: keeping } = fetchConverter();
    event.waitUntil(keeping.catch(() => {}));
    try {
      return (await fetched[at]).clone();
    } catch (error) {
      // Not this build's, or not there: the network answers on its own, below.
    }
  }
  return fetch(event.request);
}

self.addEventListener('install', (event) => {
  event.waitUntil(keep(viewerFiles, viewerFiles.map(fetchOwn)));
});

// A new version, kept whole, waits until a page of the old one has started (after its first
// frame: it has its program, robot.js and robot.wasm, from the old cache) and asks it to take
// over; so no page starts with files of both.
self.addEventListener('message', (event) => {
  if (event.data === 'take over') {
    self.skipWaiting();
  }
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name !== cacheName) {
        await caches.delete(name);
      }
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const name = fileOf(event.request);
  if (name) {
    event.respondWith(answer(event, name));
  }
});
