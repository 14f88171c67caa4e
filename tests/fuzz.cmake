# libFuzzer runs on the file readers as ctest tests: the question-set decoder
# (about 20 s) and the font loader (about 15 s).  They need clang with its
# sanitizer runtimes (./run-tests installs them); without them each test
# reports itself skipped.  A crashing input is written to <name>-crash-* in the
# build directory: keep it in the target's regressions folder under
# tests/fuzz/, where the fuzz run and the unit tests replay it.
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
file(GLOB fuzz_headers CONFIGURE_DEPENDS ${fuzz_source_dir}/*.h)

# trivoram_fuzz_test(NAME TEST SECONDS MAX_LEN REGRESSIONS SEED_SCRIPT SOURCES...
#                    [FLAGS compiler and linker flags...])
# builds fuzz target NAME from SOURCES with clang and adds ctest test TEST,
# which first runs SEED_SCRIPT (shell, with $work the corpus folder in the
# build directory, never the source tree) and then fuzzes for SECONDS.
function(trivoram_fuzz_test name test seconds max_len regressions seed_script)
  cmake_parse_arguments(PARSE_ARGV 6 fuzz "" "" "FLAGS")
  set(sources ${fuzz_UNPARSED_ARGUMENTS})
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
      -I${CMAKE_SOURCE_DIR}/src -I${CMAKE_CURRENT_SOURCE_DIR} ${sources} ${fuzz_FLAGS} -o ${binary}
    DEPENDS ${sources} ${fuzz_headers}
    COMMENT "Building the ${name} fuzz target with clang"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${binary})
  add_dependencies(${name} game_data)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  add_test(NAME ${test}
    COMMAND sh -c "work='${work}' && mkdir -p \"$work\" && ${seed_script}; exec '${binary}' -max_total_time=${seconds} -max_len=${max_len} -timeout=10 -print_final_stats=1 -artifact_prefix='${CMAKE_CURRENT_BINARY_DIR}/${name}-crash-' \"$work\" '${fuzz_source_dir}/${regressions}'")
  set_tests_properties(${test} PROPERTIES TIMEOUT 120)
endfunction()

# The packed question sets seed the decoder's corpus.
trivoram_fuzz_test(decode_fuzz decode_question_set_fuzz 20 4000 regressions
  "cp '${TRIVORAM_GAME_DIR}'/k*.kvq \"$work\"/ 2>/dev/null"
  ${fuzz_source_dir}/decode_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/src/questions/text_codes.cpp
  ${CMAKE_SOURCE_DIR}/src/questions/decode_question_set.cpp
  ${CMAKE_SOURCE_DIR}/src/screens/resources_areas.cpp)

# Byte 0 of a font input chooses the file type and style (font_exercise.h):
# the seeds are the game's two fonts as ".esi" files, with and without style.
trivoram_fuzz_test(font_fuzz font_loader_fuzz 15 8192 font_regressions
  "for f in mono micprint; do { printf '\\000'; cat '${TRIVORAM_GAME_DIR}'/$f.esi; } > \"$work\"/seed-$f; { printf '\\002'; cat '${TRIVORAM_GAME_DIR}'/$f.esi; } > \"$work\"/seed-$f-styled; done"
  ${fuzz_source_dir}/font_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/src/graphics/fonts.cpp
  ${CMAKE_SOURCE_DIR}/src/graphics/surface.cpp
  ${CMAKE_SOURCE_DIR}/src/graphics/builtin_font.cpp
  ${CMAKE_SOURCE_DIR}/src/graphics/esi_key.cpp)
