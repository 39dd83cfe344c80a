# Shared settings and helpers for the project's targets.

set(QEL_WARNINGS -Wall -Wextra -Wformat=2 -Wformat-security -Wno-unused-parameter)
# -O1: the sanitizers report the same faults at a third of -O0's cost, which the fuzz
# targets' inputs per second and the sanitizer suite's run time both need.
set(QEL_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -O1)

function(qel_apply_options target)
  target_compile_options(${target} PRIVATE ${QEL_WARNINGS})
  if(QEL_SANITIZE)
    target_compile_options(${target} PRIVATE ${QEL_SANITIZE_FLAGS})
    target_link_options(${target} PRIVATE ${QEL_SANITIZE_FLAGS})
  endif()
endfunction()

# Coverage instrumentation of the libraries, so the fuzzers see the code they test.
function(qel_fuzz_instrument target)
  if(QEL_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link
                           -fsanitize-coverage-ignorelist=${CMAKE_SOURCE_DIR}/cmake/fuzz_coverage_ignorelist.txt)
  endif()
endfunction()

# One OBJECT library per source folder, so that translation units holding only
# static class registrations always reach the program.
function(qel_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} OBJECT ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  qel_apply_options(${name})
  qel_fuzz_instrument(${name})
  if(QEL_SANITIZE)
    target_compile_options(${name} PUBLIC ${QEL_SANITIZE_FLAGS})
    target_link_options(${name} PUBLIC ${QEL_SANITIZE_FLAGS})
  endif()
endfunction()

# A GoogleTest executable from every .cpp of a tests/ folder.
function(qel_test name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock qel_testmain)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  qel_apply_options(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
