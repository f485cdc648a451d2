# The browser build, made by scripts/web with emcmake: the program as zelmaro.js and
# zelmaro.wasm, laid into site/ beside its page, the page's script and the shipped table, so
# that site/ served by any web server is the whole game.
add_library(zelmaro_web STATIC src/platform/web/web_backend.cpp)
target_link_libraries(zelmaro_web PUBLIC zelmaro_door)

set(WEB_LIBRARY ${PROJECT_SOURCE_DIR}/src/platform/web/web_library.js)
set(WEB_RECORDS ${PROJECT_SOURCE_DIR}/web/records.js)
set(WEB_LANGUAGE ${PROJECT_SOURCE_DIR}/web/language.js)
set(WEB_REPLAYS ${PROJECT_SOURCE_DIR}/web/replays.js)
set(SITE ${CMAKE_BINARY_DIR}/site)
add_executable(zelmaro src/main_web.cpp src/run.cpp)
target_link_libraries(zelmaro PRIVATE zelmaro_autoplay zelmaro_web)
set_target_properties(zelmaro PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${SITE}
                      LINK_DEPENDS "${WEB_LIBRARY};${WEB_RECORDS};${WEB_LANGUAGE};${WEB_REPLAYS}")
# The game's waits sleep through Asyncify, so the page stays alive; its store of the frames
# asleep holds the deepest wait with room to spare. The end of the program is a C++ exception,
# as on the desktop. No Emscripten port is used: they would download at build time. Each pre-js
# is one SHELL: option, as CMake would merge a repeated --pre-js into one.
target_compile_options(zelmaro_common PUBLIC -fexceptions)
target_link_options(zelmaro PRIVATE
  -fexceptions -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384 "-sASYNCIFY_IMPORTS=['web_sleep']" -sENVIRONMENT=web
  -lidbfs.js "-sEXPORTED_RUNTIME_METHODS=['FS']" "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_web_records_acceptable']"
  --js-library ${WEB_LIBRARY} "SHELL:--pre-js ${WEB_RECORDS}" "SHELL:--pre-js ${WEB_LANGUAGE}" "SHELL:--pre-js ${WEB_REPLAYS}")
add_custom_command(TARGET zelmaro POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/web/index.html
          ${PROJECT_SOURCE_DIR}/data/TOP10.TBL ${SITE})
