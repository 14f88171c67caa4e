# The allocation count of a whole game (tests/alloc/): its own program, since
# it hooks every allocation of the process and names the functions in its
# call stacks (-rdynamic).
add_executable(trivoram_alloc_test ${CMAKE_CURRENT_SOURCE_DIR}/alloc/no_allocation_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/harness.cpp ${CMAKE_CURRENT_SOURCE_DIR}/support/files.cpp)
target_link_libraries(trivoram_alloc_test PRIVATE trivoram_core GTest::gtest GTest::gtest_main)
target_include_directories(trivoram_alloc_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(trivoram_alloc_test PRIVATE TRIVORAM_GAME_DIR="${TRIVORAM_GAME_DIR}")
target_link_options(trivoram_alloc_test PRIVATE -rdynamic)
add_dependencies(trivoram_alloc_test game_data)
gtest_discover_tests(trivoram_alloc_test DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
