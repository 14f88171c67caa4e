# The browser build: the same game over the web backend, linked to a .js and
# a .wasm with the data files preloaded, and our own page beside them, all in
# ${CMAKE_BINARY_DIR}/site.  The data files are made by the native tools, so
# the build takes them from a native build's game directory:
#   emcmake cmake -S . -B build-web -DTRIVORAM_WEB_DATA=$PWD/build/game
# (scripts/web-build.sh does all of it).
set(TRIVORAM_WEB_DATA "" CACHE PATH "game directory of a native build (the data files to pack)")
if(NOT TRIVORAM_WEB_DATA OR NOT EXISTS ${TRIVORAM_WEB_DATA}/mono.dat)
  message(FATAL_ERROR "TRIVORAM_WEB_DATA must name a native build's game directory with the "
                      "data files (for example build/game); scripts/web-build.sh makes one")
endif()

set(site ${CMAKE_BINARY_DIR}/site)
set(web ${CMAKE_SOURCE_DIR}/src/platform/web)
file(MAKE_DIRECTORY ${site})

file(GLOB PLATFORM_SOURCES CONFIGURE_DEPENDS
  src/platform/*.cpp src/platform/headless/*.cpp src/platform/web/*.cpp)
add_library(trivoram_platform STATIC ${PLATFORM_SOURCES})
target_include_directories(trivoram_platform PUBLIC src)

add_library(trivoram_core STATIC ${CORE_SOURCES})
target_include_directories(trivoram_core PUBLIC src)
target_link_libraries(trivoram_core PUBLIC trivoram_platform)

# Only the game's own files go into the package: never a flags.kv or
# champs.kv a native game left in that directory (the browser keeps its own).
set(data_dir ${CMAKE_BINARY_DIR}/data)
set(data_stamp ${CMAKE_BINARY_DIR}/data.stamp)
# Always looked at; the package is remade only when a data file changed.
add_custom_target(web_data
  COMMAND ${CMAKE_COMMAND} -DFROM=${TRIVORAM_WEB_DATA} -DTO=${data_dir} -DSTAMP=${data_stamp}
          -P ${web}/copy-data.cmake
  BYPRODUCTS ${data_stamp}
  COMMENT "Gathering the data files for the page"
  VERBATIM)

add_executable(trivoram src/main.cpp)
target_link_libraries(trivoram PRIVATE trivoram_core)
target_compile_definitions(trivoram PRIVATE TRIVORAM_VERSION="${PROJECT_VERSION}")
add_dependencies(trivoram web_data)
set_target_properties(trivoram PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${site}
  LINK_DEPENDS ${data_stamp})
target_link_options(trivoram PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_RUNTIME_METHODS=FS
  -lidbfs.js
  --preload-file ${data_dir}@/game)

# Debian's emscripten runs JavaScript tools at link time that find their
# modules among Debian's node modules.
if(EXISTS /usr/share/nodejs)
  set_property(TARGET trivoram PROPERTY RULE_LAUNCH_LINK
    "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
endif()

# The page and its scripts, copied as they are.
foreach(page_file index.html page.js speaker.js)
  configure_file(${web}/page/${page_file} ${site}/${page_file} COPYONLY)
endforeach()
