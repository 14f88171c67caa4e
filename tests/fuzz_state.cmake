# libFuzzer runs on the two state files as ctest tests: the champions register
# with its dialogue and list screen (about 20 s) and the question-set chooser
# with "flags.kv" (about 10 s).  Built like the targets of fuzz.cmake (which
# is included first and finds clang); skipped the same way without it.  Kept
# inputs live in tests/fuzz/champions_regressions and flags_regressions.

# trivoram_state_fuzz_test(NAME TEST SECONDS MAX_LEN REGRESSIONS FLAGS SOURCES...)
# is trivoram_fuzz_test with extra compiler and linker FLAGS (a list).
function(trivoram_state_fuzz_test name test seconds max_len regressions flags)
  if(NOT fuzz_ready)
    add_test(NAME ${test}
      COMMAND ${CMAKE_COMMAND} -E echo "clang++ with libFuzzer not found: fuzzing skipped")
    set_tests_properties(${test} PROPERTIES SKIP_REGULAR_EXPRESSION "fuzzing skipped")
    return()
  endif()
  set(binary ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${binary}
    COMMAND ${TRIVORAM_CLANGXX} -std=c++20 -g -O1 -Wall -Wextra
      -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
      -DTRIVORAM_GAME_DIR="${TRIVORAM_GAME_DIR}"
      -I${CMAKE_SOURCE_DIR}/src -I${CMAKE_CURRENT_SOURCE_DIR} ${ARGN} ${flags} -o ${binary}
    DEPENDS ${ARGN} ${fuzz_headers}
    COMMENT "Building the ${name} fuzz target with clang"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${binary})
  add_dependencies(${name} game_data)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  add_test(NAME ${test}
    COMMAND sh -c "mkdir -p '${work}' && exec '${binary}' -max_total_time=${seconds} -max_len=${max_len} -timeout=10 -print_final_stats=1 -artifact_prefix='${CMAKE_CURRENT_BINARY_DIR}/${name}-crash-' '${work}' '${fuzz_source_dir}/${regressions}'")
  set_tests_properties(${test} PROPERTIES TIMEOUT 120)
endfunction()

# The register reaches the screens and the headless platform: everything but
# the game loop and the program's entry.
file(GLOB champions_fuzz_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/state/*.cpp ${CMAKE_SOURCE_DIR}/src/questions/*.cpp
  ${CMAKE_SOURCE_DIR}/src/judging/*.cpp ${CMAKE_SOURCE_DIR}/src/champions/*.cpp
  ${CMAKE_SOURCE_DIR}/src/sound/*.cpp ${CMAKE_SOURCE_DIR}/src/graphics/*.cpp
  ${CMAKE_SOURCE_DIR}/src/screens/*.cpp ${CMAKE_SOURCE_DIR}/src/input/*.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/*.cpp ${CMAKE_SOURCE_DIR}/src/platform/sdl/*.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/headless/*.cpp)
set(champions_fuzz_flags ${SDL2_CFLAGS} ${SDL2_LDFLAGS} ${PNG_LIBRARIES} -lpthread)
trivoram_state_fuzz_test(champions_fuzz champions_register_fuzz 20 600 champions_regressions
  "${champions_fuzz_flags}"
  ${fuzz_source_dir}/champions_fuzz.cpp ${champions_fuzz_sources})

trivoram_state_fuzz_test(flags_fuzz flags_file_fuzz 10 300 flags_regressions ""
  ${fuzz_source_dir}/flags_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/src/questions/question_sets.cpp
  ${CMAKE_SOURCE_DIR}/src/questions/decode_question_set.cpp
  ${CMAKE_SOURCE_DIR}/src/questions/text_codes.cpp
  ${CMAKE_SOURCE_DIR}/src/screens/resources_areas.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/files.cpp)
