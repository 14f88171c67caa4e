# The browser version.  The key translation is plain C++ and joins the unit
# tests everywhere.  With TRIVORAM_WEB_TEST (./run-tests sets it), the build
# also makes the site with emscripten (in web/ of this build directory) and
# ctest runs browser_test.cjs in Chromium against the headless game.  What
# that needs (emscripten, chromium, node with playwright-core in web-tools/)
# is installed by scripts/setup.sh; when something is missing the test fails
# and says what.
target_sources(trivoram_tests PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/web/keymap.cpp)

option(TRIVORAM_WEB_TEST "Build the browser version and test it in Chromium" OFF)
if(NOT TRIVORAM_WEB_TEST)
  return()
endif()

add_executable(web_reference_frames ${CMAKE_CURRENT_SOURCE_DIR}/web/reference_frames.cpp)
target_link_libraries(web_reference_frames PRIVATE trivoram_core)
add_dependencies(web_reference_frames game_data)

set(web_build ${CMAKE_BINARY_DIR}/web)
# Always run: the emscripten build knows itself what is out of date.
add_custom_target(web_site ALL
  COMMAND ${CMAKE_COMMAND} -E env TRIVORAM_WEB_DATA=${TRIVORAM_GAME_DIR}
          TRIVORAM_WEB_BUILD=${web_build} ${CMAKE_SOURCE_DIR}/scripts/web-build.sh
  COMMENT "Building the browser version"
  VERBATIM)
add_dependencies(web_site game_data)

find_program(TRIVORAM_NODE NAMES node nodejs)
if(NOT TRIVORAM_NODE)
  set(TRIVORAM_NODE node)
endif()
add_test(NAME web_browser
  COMMAND ${TRIVORAM_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/web/browser_test.cjs
          --site ${web_build}/site --tools ${CMAKE_BINARY_DIR}/web-tools
          --reference-tool $<TARGET_FILE:web_reference_frames>
          --game-dir ${TRIVORAM_GAME_DIR}
          --script ${CMAKE_CURRENT_SOURCE_DIR}/web/session.keys
          --fast-script ${CMAKE_CURRENT_SOURCE_DIR}/web/game.keys
          --work ${CMAKE_BINARY_DIR}/web-test)
set_tests_properties(web_browser PROPERTIES TIMEOUT 120)
