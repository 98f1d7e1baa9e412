# Project-wide helpers: warnings for our own targets, and test registration.

function(zrocr_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# zrocr_test(NAME sources... LIBS libs... [LABELS labels...])
# Test binaries live outside the program folder so that they never pose as
# a deliverable; ZROCR_PROGRAM_DIR tells them where the deliverables are.
# Each test runs through run-isolated.sh, with temp, configuration and runtime
# folders of its own, so that tests running at the same time never meet.
function(zrocr_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zrocr_warnings(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                        CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/run-isolated.sh)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zrocr_program_for_life GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    ZROCR_PROGRAM_DIR="${ZROCR_PROGRAM_DIR}"
    ZROCR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ZROCR_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
  # Windows paint in memory unless a test starts its own X server (and clears this).
  set(properties TIMEOUT 300 ENVIRONMENT ZROCR_HEADLESS=1)
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  # Listing a program's tests loads its libraries (and may start its X server): on a
  # busy machine that takes longer than the default 5 s, and a listing that times out
  # fails the whole run.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES ${properties})
endfunction()

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)

# zrocr_benchmark(NAME sources... LIBS libs...): built into build/bench/, run by bench/run.sh.
function(zrocr_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zrocr_warnings(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    ZROCR_PROGRAM_DIR="${ZROCR_PROGRAM_DIR}"
    ZROCR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()
