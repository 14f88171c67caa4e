# A libFuzzer run on the question-set decoder, about 20 seconds, as a ctest
# test.  It needs clang with its sanitizer runtimes (./run-tests installs
# them); without them the test reports itself skipped.  A crashing input is
# written to fuzz-crash-* in the build directory: keep it in
# tests/fuzz/regressions/, where the fuzz run and the unit tests replay it.
find_program(TRIVORAM_CLANGXX NAMES clang++ clang++-14)
set(fuzz_ready FALSE)
if(TRIVORAM_CLANGXX)
  execute_process(COMMAND ${TRIVORAM_CLANGXX} --print-runtime-dir
    OUTPUT_VARIABLE fuzz_runtime_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  file(GLOB fuzz_runtime "${fuzz_runtime_dir}/libclang_rt.fuzzer*.a")
  if(fuzz_runtime)
    set(fuzz_ready TRUE)
  endif()
endif()

set(fuzz_source_dir ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
if(fuzz_ready)
  set(fuzz_binary ${CMAKE_CURRENT_BINARY_DIR}/decode_fuzz)
  set(fuzz_sources
    ${fuzz_source_dir}/decode_fuzz.cpp
    ${CMAKE_SOURCE_DIR}/src/questions/text_codes.cpp
    ${CMAKE_SOURCE_DIR}/src/questions/decode_question_set.cpp
    ${CMAKE_SOURCE_DIR}/src/screens/resources_areas.cpp)
  add_custom_command(OUTPUT ${fuzz_binary}
    COMMAND ${TRIVORAM_CLANGXX} -std=c++20 -g -O1 -Wall -Wextra
      -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
      -I${CMAKE_SOURCE_DIR}/src ${fuzz_sources} -o ${fuzz_binary}
    DEPENDS ${fuzz_sources}
    COMMENT "Building the decoder fuzz target with clang"
    VERBATIM)
  add_custom_target(decode_fuzz ALL DEPENDS ${fuzz_binary})
  add_dependencies(decode_fuzz game_data)
  # The packed sample sets seed the corpus; new inputs go to the build's own
  # corpus folder, never into the source tree.
  set(fuzz_work ${CMAKE_CURRENT_BINARY_DIR}/fuzz-corpus)
  add_test(NAME decode_question_set_fuzz
    COMMAND sh -c "mkdir -p '${fuzz_work}' && cp '${TRIVORAM_GAME_DIR}'/k*.kvq '${fuzz_work}'/ 2>/dev/null; exec '${fuzz_binary}' -max_total_time=20 -max_len=4000 -timeout=10 -print_final_stats=1 -artifact_prefix='${CMAKE_CURRENT_BINARY_DIR}/fuzz-crash-' '${fuzz_work}' '${fuzz_source_dir}/regressions'")
  set_tests_properties(decode_question_set_fuzz PROPERTIES TIMEOUT 120)
else()
  add_test(NAME decode_question_set_fuzz
    COMMAND ${CMAKE_COMMAND} -E echo "clang++ with libFuzzer not found: fuzzing skipped")
  set_tests_properties(decode_question_set_fuzz PROPERTIES SKIP_REGULAR_EXPRESSION "fuzzing skipped")
endif()

# The font loader's fuzz target follows the same pattern.
include(${CMAKE_CURRENT_LIST_DIR}/fuzz/font_fuzz.cmake)
