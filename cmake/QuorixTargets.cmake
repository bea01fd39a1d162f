# Small wrappers that keep each directory's CMakeLists.txt to a list of names.
include(GoogleTest)

# quorix_library(name SRCS a.cc ... DEPS lib ...)
function(quorix_library name)
  cmake_parse_arguments(ARG "" "" "SRCS;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SRCS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# Test sources spend most of their compile time in GoogleTest's and GoogleMock's headers:
# one precompiled header, built once, serves every test target.
option(QUORIX_PCH "Precompile the test framework headers once for all tests" ON)
if(QUORIX_PCH)
  file(WRITE ${CMAKE_BINARY_DIR}/quorix_test_pch.cc "")
  add_library(quorix_test_pch STATIC ${CMAKE_BINARY_DIR}/quorix_test_pch.cc)
  # Linked like a test, so the header is compiled with the flags and macros tests use.
  target_link_libraries(quorix_test_pch PUBLIC GTest::gmock Threads::Threads protobuf::libprotobuf
                                               gRPC::grpc++)
  target_precompile_headers(quorix_test_pch PUBLIC
    <gmock/gmock.h> <gtest/gtest.h> <memory> <string> <string_view> <vector> <map>
    <functional> <optional> <variant> <chrono> <expected>
    <google/protobuf/message.h> <google/protobuf/descriptor.h> <google/protobuf/util/message_differencer.h>)
endif()

# quorix_test(name LABEL layer SRCS a_test.cc ... DEPS lib ...)
# One gtest binary; each test case becomes its own CTest test with the layer's label,
# so `ctest -L sdk` runs one layer alone.
function(quorix_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SRCS;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SRCS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  if(QUORIX_PCH)
    target_precompile_headers(${name} REUSE_FROM quorix_test_pch)
    # A target whose macros differ still builds, from the headers, with a warning.
    target_compile_options(${name} PRIVATE -Wno-error=invalid-pch)
  endif()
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
