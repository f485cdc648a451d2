# Writes SITE/service-worker.js from WORKER with @SITE_FILES@ the site's files and
# @BUILD_VERSION@ a digest of them, so every build gets a cache of its own.
# Usage: cmake -DSITE=DIR -DSITE_FILES=NAME,NAME,... -DWORKER=FILE -P service_worker.cmake
string(REPLACE "," ";" SITE_FILES "${SITE_FILES}")
set(contents "")
set(names "")
foreach(name IN LISTS SITE_FILES)
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND contents "${name} ${digest}\n")
  string(APPEND names "'${name}', ")
endforeach()
string(SHA256 BUILD_VERSION "${contents}")
string(SUBSTRING ${BUILD_VERSION} 0 16 BUILD_VERSION)
set(SITE_FILES "${names}")
configure_file(${WORKER} ${SITE}/service-worker.js @ONLY)
