# A libFuzzer run on the font loader, about 15 seconds, as a ctest test;
# included by tests/fuzz.cmake, which finds clang and libFuzzer.  The built
# ".esi" fonts seed the corpus.  A crashing input is written to
# font-fuzz-crash-* in the build directory: keep it in
# tests/fuzz/font_regressions/, where the fuzz run and the unit tests replay it.
if(fuzz_ready)
  set(font_fuzz_binary ${CMAKE_CURRENT_BINARY_DIR}/font_fuzz)
  set(font_fuzz_sources
    ${fuzz_source_dir}/font_fuzz.cpp
    ${CMAKE_SOURCE_DIR}/src/graphics/fonts.cpp
    ${CMAKE_SOURCE_DIR}/src/graphics/surface.cpp
    ${CMAKE_SOURCE_DIR}/src/graphics/builtin_font.cpp
    ${CMAKE_SOURCE_DIR}/src/graphics/esi_key.cpp)
  add_custom_command(OUTPUT ${font_fuzz_binary}
    COMMAND ${TRIVORAM_CLANGXX} -std=c++20 -g -O1 -Wall -Wextra
      -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
      -I${CMAKE_SOURCE_DIR}/src -I${CMAKE_CURRENT_SOURCE_DIR} ${font_fuzz_sources}
      -o ${font_fuzz_binary}
    DEPENDS ${font_fuzz_sources} ${fuzz_source_dir}/font_exercise.h
    COMMENT "Building the font loader fuzz target with clang"
    VERBATIM)
  add_custom_target(font_fuzz ALL DEPENDS ${font_fuzz_binary})
  add_dependencies(font_fuzz game_data)
  # Byte 0 of an input chooses the file type and style (font_exercise.h): the
  # seeds are the game's two fonts as ".esi" files, with and without style.
  set(font_fuzz_work ${CMAKE_CURRENT_BINARY_DIR}/font-fuzz-corpus)
  add_test(NAME font_loader_fuzz
    COMMAND sh -c "mkdir -p '${font_fuzz_work}' && for f in mono micprint; do { printf '\\000'; cat '${TRIVORAM_GAME_DIR}'/$f.esi; } > '${font_fuzz_work}'/seed-$f; { printf '\\002'; cat '${TRIVORAM_GAME_DIR}'/$f.esi; } > '${font_fuzz_work}'/seed-$f-styled; done; exec '${font_fuzz_binary}' -max_total_time=15 -max_len=8192 -timeout=10 -print_final_stats=1 -artifact_prefix='${CMAKE_CURRENT_BINARY_DIR}/font-fuzz-crash-' '${font_fuzz_work}' '${fuzz_source_dir}/font_regressions'")
  set_tests_properties(font_loader_fuzz PROPERTIES TIMEOUT 120)
else()
  add_test(NAME font_loader_fuzz
    COMMAND ${CMAKE_COMMAND} -E echo "clang++ with libFuzzer not found: fuzzing skipped")
  set_tests_properties(font_loader_fuzz PROPERTIES SKIP_REGULAR_EXPRESSION "fuzzing skipped")
endif()
