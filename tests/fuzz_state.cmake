# libFuzzer runs on the two state files as ctest tests: the champions register
# with its dialogue and list screen (about 20 s) and the question-set chooser
# with "flags.kv" (about 10 s).  Built like the targets of fuzz.cmake (which
# is included first and finds clang, and whose function builds them); skipped
# the same way without it.  Kept
# inputs live in tests/fuzz/champions_regressions and flags_regressions.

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
trivoram_fuzz_test(champions_fuzz champions_register_fuzz 20 600 champions_regressions true
  ${fuzz_source_dir}/champions_fuzz.cpp ${champions_fuzz_sources} FLAGS ${champions_fuzz_flags})

trivoram_fuzz_test(flags_fuzz flags_file_fuzz 10 300 flags_regressions true
  ${fuzz_source_dir}/flags_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/src/questions/question_sets.cpp
  ${CMAKE_SOURCE_DIR}/src/questions/decode_question_set.cpp
  ${CMAKE_SOURCE_DIR}/src/questions/text_codes.cpp
  ${CMAKE_SOURCE_DIR}/src/screens/resources_areas.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/files.cpp)
