// Keeps the site for playing offline. The build writes its version into the cache's name, so a
// new build fills a cache of its own and takes over at once (no waiting for old tabs to close);
// the old caches go. Online the files come from the server, so a new build shows at the next
// load; offline, when the server fails, or when it has not answered within a few seconds, from
// the cache (a late answer is still kept for the next load). Once the server is that slow, the
// files come from the cache at once until it answers again, so a load waits only once.
// Requests under api/ are the server's alone: never kept, never answered here.
var CACHE = 'zelmaro-@BUILD_VERSION@';
var FILES = [@SITE_FILES@'./'];

self.addEventListener('install', function(event) {
  event.waitUntil(caches.open(CACHE).then(function(cache) { return cache.addAll(FILES); })
    .then(function() { return self.skipWaiting(); }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(caches.keys().then(function(names) {
    return Promise.all(names.filter(function(name) { return name.indexOf('zelmaro-') === 0 && name !== CACHE; })
      .map(function(name) { return caches.delete(name); }));
  }).then(function() { return self.clients.claim(); }));
});

var NETWORK_WAIT_MS = 3000;
var slow = false;   // the server left the last request unanswered for NETWORK_WAIT_MS

// Only the site's own files are kept; the address's query (?speed=10) picks no other file.
function kept(request) {
  var url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return false;
  var scope = new URL(self.registration.scope).pathname;
  var name = url.pathname.indexOf(scope) === 0 ? url.pathname.slice(scope.length) : null;
  if (name === null || name.indexOf('api/') === 0) return false;
  return name === '' || FILES.indexOf(name) >= 0;
}

function cached(request) {
  return caches.open(CACHE).then(function(cache) { return cache.match(request, {ignoreSearch: true}); });
}

self.addEventListener('fetch', function(event) {
  if (!kept(event.request)) return;
  var network = fetch(event.request);
  // Kept before the page reads the answer (this handler comes first).
  event.waitUntil(network.then(function(response) {
    if (!response.ok) return;
    var copy = response.clone();
    return caches.open(CACHE).then(function(cache) { return cache.put(event.request, copy); });
  }).catch(function() {}));
  event.respondWith(new Promise(function(resolve) {
    // The cache's copy once the network has failed or is too slow; without one, the network.
    var fromCache = function() {
      clearTimeout(timer);
      resolve(cached(event.request).then(function(found) { return found || network; }));
    };
    var timer = setTimeout(function() {
      slow = true;
      fromCache();
    }, slow ? 0 : NETWORK_WAIT_MS);
    network.then(function(response) {
      slow = false;
      clearTimeout(timer);
      resolve(response);
    }, fromCache);
  }).catch(function() { return Response.error(); }));
});
