# Third-party libraries, all from Debian 12 packages (scripts/deps.txt).
option(QUORIX_STATIC_DEPS "Link gRPC, protobuf, abseil, RE2, OpenSSL and friends statically" ON)

find_package(PkgConfig REQUIRED)
find_package(fmt REQUIRED)
find_package(Threads REQUIRED)
if(QUORIX_STATIC_DEPS)
  set(Protobuf_USE_STATIC_LIBS ON)
  set(OPENSSL_USE_STATIC_LIBS ON)
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(Protobuf REQUIRED)
find_package(gRPC CONFIG REQUIRED)
# libfyaml (its event API, where a scalar's exact text matters) has no CMake package; its
# static archive keeps the program free of one more shared library.
find_library(QUORIX_LIBFYAML_ARCHIVE NAMES libfyaml.a fyaml REQUIRED)
add_library(quorix_libfyaml UNKNOWN IMPORTED)
set_target_properties(quorix_libfyaml PROPERTIES IMPORTED_LOCATION "${QUORIX_LIBFYAML_ARCHIVE}")
find_package(nlohmann_json REQUIRED)

# Debian's CMake packages of gRPC and abseil import the shared libraries. A program linked
# against some sixty shared libraries spends most of its start-up in the dynamic loader, so
# every imported target that has a static archive beside its shared library is pointed at
# the archive (libc and libstdc++ stay shared).
set(CMAKE_LIBRARY_ARCHITECTURE_DIR /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
function(quorix_prefer_static_archives)
  get_directory_property(imported IMPORTED_TARGETS)
  foreach(target ${imported})
    get_target_property(type ${target} TYPE)
    # Bare library names in link interfaces (pkg-config style "re2") become archive paths.
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    if(links)
      set(rewritten "")
      foreach(item ${links})
        if(item MATCHES "^(-l)?([A-Za-z][A-Za-z0-9_+]*)$")
          set(name "${CMAKE_MATCH_2}")
          if(NOT name MATCHES "^(dl|m|rt|pthread|c)$"
             AND EXISTS "${CMAKE_LIBRARY_ARCHITECTURE_DIR}/lib${name}.a")
            set(item "${CMAKE_LIBRARY_ARCHITECTURE_DIR}/lib${name}.a")
          endif()
        endif()
        list(APPEND rewritten "${item}")
      endforeach()
      set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${rewritten}")
    endif()
    if(NOT type STREQUAL "SHARED_LIBRARY" AND NOT type STREQUAL "UNKNOWN_LIBRARY")
      continue()
    endif()
    foreach(prop IMPORTED_LOCATION IMPORTED_LOCATION_NONE IMPORTED_LOCATION_RELEASE)
      get_target_property(location ${target} ${prop})
      if(location AND location MATCHES "^(.*)\\.so(\\.[0-9.]*)?$")
        set(archive "${CMAKE_MATCH_1}.a")
        if(EXISTS "${archive}")
          set_target_properties(${target} PROPERTIES ${prop} "${archive}" IMPORTED_SONAME_NONE ""
                                IMPORTED_SONAME "")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()
if(QUORIX_STATIC_DEPS)
  quorix_prefer_static_archives()
endif()

# libssh2, the SSH client of `ai ... ssh`, has no CMake package; it links against the
# OpenSSL and zlib the program already carries.
if(QUORIX_STATIC_DEPS)
  find_library(QUORIX_LIBSSH2_LIB NAMES libssh2.a ssh2 REQUIRED)
else()
  find_library(QUORIX_LIBSSH2_LIB NAMES ssh2 REQUIRED)
endif()
add_library(quorix_libssh2 UNKNOWN IMPORTED)
set_target_properties(quorix_libssh2 PROPERTIES IMPORTED_LOCATION "${QUORIX_LIBSSH2_LIB}"
                      INTERFACE_LINK_LIBRARIES "OpenSSL::SSL;OpenSSL::Crypto;ZLIB::ZLIB")

# libarchive writes the tar.gz of `ai job run`. Debian's static archive needs archives that
# Debian does not ship (acl, zstd, lz4) and ICU's data through libxml2, and the shared
# library brings a dozen more to every start, so the program opens libarchive.so.13 when it
# first packages (cli/commands/ai/jobrun/tar_gz_writer.h); only the headers are compiled in.
# Tests that read archives back link the shared library itself.
find_path(QUORIX_LIBARCHIVE_INCLUDE_DIR archive.h REQUIRED)
find_library(QUORIX_LIBARCHIVE_SHARED NAMES libarchive.so.13 REQUIRED)
add_library(quorix_libarchive INTERFACE)
target_include_directories(quorix_libarchive INTERFACE ${QUORIX_LIBARCHIVE_INCLUDE_DIR})
add_library(quorix_libarchive_shared UNKNOWN IMPORTED)
set_target_properties(quorix_libarchive_shared PROPERTIES
                      IMPORTED_LOCATION "${QUORIX_LIBARCHIVE_SHARED}"
                      INTERFACE_INCLUDE_DIRECTORIES "${QUORIX_LIBARCHIVE_INCLUDE_DIR}")

# MPFR gives the exact, correctly rounded binary floating point that duration parsing needs.
find_library(QUORIX_MPFR_LIB NAMES libmpfr.a mpfr REQUIRED)
find_library(QUORIX_GMP_LIB NAMES libgmp.a gmp REQUIRED)
add_library(quorix_mpfr INTERFACE)
target_link_libraries(quorix_mpfr INTERFACE ${QUORIX_MPFR_LIB} ${QUORIX_GMP_LIB})

find_package(GTest REQUIRED)
if(QUORIX_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

# mold links large test binaries in a fraction of the time of GNU ld. Each loadable
# segment starts on a page of its own: otherwise Debian's mold can put a small thread-local
# bss at the very end of the page before the writable segment, where the read-only-after-
# relocation range then starts on a page that is not mapped, and the loader refuses the
# program ("cannot apply additional memory protection after relocation"), depending only on
# section sizes (a longer build path was enough).
find_program(QUORIX_MOLD mold)
if(QUORIX_MOLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_link_options(-fuse-ld=mold -Wl,-z,separate-loadable-segments)
endif()
