# Third-party libraries, all from Debian 12 packages (scripts/deps.txt).
find_package(PkgConfig REQUIRED)
find_package(fmt REQUIRED)
find_package(Threads REQUIRED)
find_package(Protobuf REQUIRED)
find_package(gRPC CONFIG REQUIRED)

# MPFR gives the exact, correctly rounded binary floating point that duration parsing needs.
find_library(QUORIX_MPFR_LIB NAMES libmpfr.a mpfr REQUIRED)
find_library(QUORIX_GMP_LIB NAMES libgmp.a gmp REQUIRED)
add_library(quorix_mpfr INTERFACE)
target_link_libraries(quorix_mpfr INTERFACE ${QUORIX_MPFR_LIB} ${QUORIX_GMP_LIB})

find_package(GTest REQUIRED)
if(QUORIX_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

# mold links large test binaries in a fraction of the time of GNU ld.
find_program(QUORIX_MOLD mold)
if(QUORIX_MOLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_link_options(-fuse-ld=mold)
endif()
