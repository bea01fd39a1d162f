# Small wrappers that keep each directory's CMakeLists.txt to a list of names.
include(GoogleTest)

# quorix_library(name SRCS a.cc ... DEPS lib ...)
function(quorix_library name)
  cmake_parse_arguments(ARG "" "" "SRCS;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SRCS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# quorix_test(name LABEL layer SRCS a_test.cc ... DEPS lib ...)
# One gtest binary; each test case becomes its own CTest test with the layer's label,
# so `ctest -L sdk` runs one layer alone.
function(quorix_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SRCS;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SRCS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# quorix_benchmark(name SRCS a_benchmark.cc ... DEPS lib ...)
function(quorix_benchmark name)
  if(NOT QUORIX_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SRCS;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SRCS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark_main)
endfunction()

# quorix_fuzzer(name SRCS a_fuzz.cc ... DEPS lib ...): a libFuzzer target (QUORIX_FUZZ=ON).
function(quorix_fuzzer name)
  if(NOT QUORIX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SRCS;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SRCS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()
