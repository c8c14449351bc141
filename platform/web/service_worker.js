// The page's service worker: keeps this build's files in a cache named for
// the build, so the game plays without the network after the first visit.
// A newer build has another name and file list here, so the browser,
// which compares this script on every visit, installs it: it fetches the
// new files into their own cache, takes over and deletes the old caches,
// and the next load of the page is the new build. service_worker.cmake
// fills in the build and the files.
'use strict';
var BUILD = '@QUILLAR_BUILD@';
var CACHE = 'quillar-' + BUILD;
var FILES = [@QUILLAR_FILES@];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Past the browser's own HTTP cache: the files of this build.
    return cache.addAll(FILES.map(function (file) { return new Request(file, { cache: 'reload' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.lastIndexOf('quillar-', 0) === 0 && name !== CACHE;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  var scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin) return;
  // The page itself, whatever its options (?audioRate=...).
  var page = request.mode === 'navigate' &&
      (url.pathname === scope.pathname || url.pathname === scope.pathname + 'index.html');
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(page ? 'index.html' : request);
  }).then(function (cached) {
    return cached || fetch(request);
  }));
});
