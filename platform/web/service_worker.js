// The page's service worker: keeps this build's files in a cache named for
// the build, so the game plays without the network after the first visit,
// and never mixes two builds in one load of the page.
//
// Every page names its build in the requests for its program
// (quillar.js?build=B, quillar.wasm?build=B): such a request is answered
// from build B's cache, whichever worker is running by then, so a load
// that began with one build ends with it even when a newer worker takes
// over halfway (a deploy while a returning player's page loads). A newer
// build has another name and file list here, so the browser, which
// compares this script on every visit, installs it: it fetches the new
// files into their own cache and takes over, and the next load of the page
// is the new build. An older build's cache is removed once no page is
// still loading from it: a page says when it has loaded ({quillarLoaded}),
// and a load is also over when its page is gone. service_worker.cmake
// fills in the build and the files (every file of the bundle).
'use strict';
var BUILD = '@QUILLAR_BUILD@';
var CACHE = 'quillar-' + BUILD;
var FILES = [@QUILLAR_FILES@];
// Pages still loading, by client id: the build each loads, or '?' for a
// page whose load this worker has not seen begin (it keeps every older
// build until it answers).
var loading = {};

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Past the browser's own HTTP cache: the files of this build.
    return cache.addAll(FILES.map(function (file) { return new Request(file, { cache: 'reload' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

// Removes the caches of builds older than this one that no page is
// loading from. A newer build's cache is never touched (it may be filling).
function tidy() {
  return Promise.all(Object.keys(loading).map(function (id) {
    return self.clients.get(id).then(function (client) { if (!client) delete loading[id]; });
  })).then(function () {
    return caches.keys();
  }).then(function (names) {
    var mine = names.indexOf(CACHE);
    if (mine < 0) return undefined;
    var used = {};
    var unknown = false;
    Object.keys(loading).forEach(function (id) {
      if (loading[id] === '?') unknown = true;
      used['quillar-' + loading[id]] = true;
    });
    if (unknown) return undefined;
    return Promise.all(names.slice(0, mine).filter(function (name) {
      return name.lastIndexOf('quillar-', 0) === 0 && !used[name];
    }).map(function (name) { return caches.delete(name); }));
  });
}

// Older caches stay at first: a page may be loading from one right now,
// under the worker this one replaces. Each open page is asked whether its
// load is over; a page still loading says so when it is.
self.addEventListener('activate', function (event) {
  event.waitUntil(self.clients.claim().then(function () {
    return self.clients.matchAll({ type: 'window' });
  }).then(function (pages) {
    pages.forEach(function (client) {
      if (!loading[client.id]) loading[client.id] = '?';
      client.postMessage({ quillarAsk: true });
    });
  }));
});

self.addEventListener('message', function (event) {
  var data = event.data || {};
  if (!data.quillarLoaded || !event.source) return;
  delete loading[event.source.id];
  event.waitUntil(tidy());
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  var scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin) return;
  // The page itself, whatever its options (?audioRate=...): this build's,
  // and a new load of it.
  var page = request.mode === 'navigate' &&
      (url.pathname === scope.pathname || url.pathname === scope.pathname + 'index.html');
  if (page) {
    if (event.resultingClientId) loading[event.resultingClientId] = BUILD;
    event.waitUntil(tidy());
    event.respondWith(caches.match('index.html', { cacheName: CACHE }).then(function (cached) {
      return cached || fetch(request);
    }));
    return;
  }
  // A file of a named build comes from that build's cache; any other from
  // this build's.
  var build = url.searchParams.get('build');
  if (build && !/^[0-9a-f]{1,64}$/.test(build)) build = null;
  if (build && event.clientId) loading[event.clientId] = build;
  event.respondWith(caches.match(request, { cacheName: 'quillar-' + (build || BUILD), ignoreSearch: true })
    .then(function (cached) { return cached || fetch(request); }));
});
