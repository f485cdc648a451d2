// Keeps the site for playing offline. The build writes its version into the cache's name, so a
// new build fills a cache of its own and takes over at once (no waiting for old tabs to close);
// the old caches go. Online the files come from the server, so a new build shows at the next
// load; offline, or when the server fails, from the cache.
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

// Only the site's own files are kept; the address's query (?speed=10) picks no other file.
function kept(request) {
  var url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return false;
  var scope = new URL(self.registration.scope).pathname;
  var name = url.pathname.indexOf(scope) === 0 ? url.pathname.slice(scope.length) : null;
  return name === '' || FILES.indexOf(name) >= 0;
}

self.addEventListener('fetch', function(event) {
  if (!kept(event.request)) return;
  event.respondWith(fetch(event.request).then(function(response) {
    if (response.ok) {
      var copy = response.clone();
      caches.open(CACHE).then(function(cache) { cache.put(event.request, copy); });
    }
    return response;
  }).catch(function() {
    return caches.open(CACHE).then(function(cache) { return cache.match(event.request, {ignoreSearch: true}); })
      .then(function(found) { return found || Response.error(); });
  }));
});
