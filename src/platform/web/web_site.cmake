# The browser build, made by scripts/web with emcmake: the program as zelmaro.js and
# zelmaro.wasm, laid into site/ beside its page (with its script, styles, manifest, icons and
# service worker) and the shipped table, so that site/ served by any web server is the whole
# game.
add_library(zelmaro_web STATIC src/platform/web/web_backend.cpp src/platform/web/web_world.cpp)
target_link_libraries(zelmaro_web PUBLIC zelmaro_door)

# The icons come from the native build's make_icon, as the font tables do.
set(WEB_ICONS_DIR "" CACHE PATH "The folder of zelmaro-192.png and zelmaro-512.png from a native build")
if(NOT EXISTS "${WEB_ICONS_DIR}/zelmaro-192.png" OR NOT EXISTS "${WEB_ICONS_DIR}/zelmaro-512.png")
  message(FATAL_ERROR "WEB_ICONS_DIR must name the folder of the native build's zelmaro-192.png and zelmaro-512.png")
endif()

set(WEB_LIBRARY ${PROJECT_SOURCE_DIR}/src/platform/web/web_library.js)
# The scripts that run inside the program, on its file system and memory, in this order.
set(WEB_SCRIPTS records.js language.js replays.js world.js)
list(TRANSFORM WEB_SCRIPTS PREPEND ${PROJECT_SOURCE_DIR}/src/platform/web/)
set(SITE ${CMAKE_BINARY_DIR}/site)
set(PAGE_FILES ${PROJECT_SOURCE_DIR}/web/index.html ${PROJECT_SOURCE_DIR}/web/page.js
    ${PROJECT_SOURCE_DIR}/web/page.css ${PROJECT_SOURCE_DIR}/web/manifest.webmanifest
    ${PROJECT_SOURCE_DIR}/data/TOP10.TBL ${WEB_ICONS_DIR}/zelmaro-192.png ${WEB_ICONS_DIR}/zelmaro-512.png)
# Every file of the site but the service worker, which keeps them all.
set(SITE_FILES ${PAGE_FILES})
list(TRANSFORM SITE_FILES REPLACE ".*/" "")
list(APPEND SITE_FILES zelmaro.js zelmaro.wasm)
list(JOIN SITE_FILES "," SITE_FILE_NAMES)
add_executable(zelmaro src/main_web.cpp src/run.cpp)
target_link_libraries(zelmaro PRIVATE zelmaro_autoplay zelmaro_web)
set_target_properties(zelmaro PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${SITE}
                      LINK_DEPENDS "${WEB_LIBRARY};${WEB_SCRIPTS};${PAGE_FILES};${PROJECT_SOURCE_DIR}/web/service-worker.js")
# The game's waits sleep through Asyncify, so the page stays alive; its store of the frames
# asleep holds the deepest wait with room to spare. The end of the program is a C++ exception,
# as on the desktop. No Emscripten port is used: they would download at build time. Each pre-js
# is one SHELL: option, as CMake would merge a repeated --pre-js into one.
list(TRANSFORM WEB_SCRIPTS PREPEND "SHELL:--pre-js " OUTPUT_VARIABLE PRE_JS)
# Asyncify instruments every function that might be on the stack at a sleep: with exceptions and
# virtual calls that is nearly all. The C++ library's containers (which call only their
# elements' constructors and destructors, none of which waits), streams, locales and file system
# never call back into a wait, so they are left as they are: a sixth of the compressed program.
set(NEVER_ASLEEP vector __vector_base __split_buffer basic_string allocator allocator_traits
    locale ctype num_get num_put __num_get __num_put time_get time_put __time_get __time_put numpunct moneypunct
    money_get money_put __money codecvt messages collate ios_base basic_ios basic_streambuf basic_ostream
    basic_istream __stdinbuf __stdoutbuf istreambuf_iterator ostreambuf_iterator __fs::filesystem)
list(TRANSFORM NEVER_ASLEEP REPLACE "(.+)" "'std::__2::\\1*'")
list(JOIN NEVER_ASLEEP "," NEVER_ASLEEP)
target_compile_options(zelmaro_common PUBLIC -fexceptions)
target_link_options(zelmaro PRIVATE
  # The memory grows as a replay file needs it: the file system holds the file, the reader its text.
  -sALLOW_MEMORY_GROWTH=1
  -fexceptions -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384 "-sASYNCIFY_IMPORTS=['web_sleep']" "-sASYNCIFY_REMOVE=[${NEVER_ASLEEP}]"
  -sENVIRONMENT=web
  -lidbfs.js "-sEXPORTED_RUNTIME_METHODS=['FS','callMain']"
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_web_records_refusal','_web_replay_refusal']"
  --js-library ${WEB_LIBRARY} ${PRE_JS})
# The service worker's cache is named by the build: a digest of every file it keeps. Every file
# is also written compressed beside itself.
add_custom_command(TARGET zelmaro POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PAGE_FILES} ${SITE}
  COMMAND ${CMAKE_COMMAND} -DSITE=${SITE} -DSITE_FILES=${SITE_FILE_NAMES} -DWORKER=${PROJECT_SOURCE_DIR}/web/service-worker.js
          -P ${PROJECT_SOURCE_DIR}/src/platform/web/service_worker.cmake
  COMMAND ${CMAKE_COMMAND} -DSITE=${SITE} "-DFILES=${SITE_FILE_NAMES},service-worker.js"
          -P ${PROJECT_SOURCE_DIR}/src/platform/web/compress_site.cmake)
