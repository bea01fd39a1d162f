# Small wrappers that keep each directory's CMakeLists.txt to a list of names.


# Tests build at -O0: their sources are mostly tables of cases and assertions, which the
# optimiser takes far longer to compile than they take to run; the code under test is the
# libraries', built at -O2 like the program. The C library's fortified calls need the
# optimiser: tests leave them out (a compiler may define them by default).
set(QUORIX_TEST_COMPILE_OPTIONS -O0 -U_FORTIFY_SOURCE)
# A sanitized build (QUORIX_SANITIZE, QUORIX_TSAN) checks the code under test, the
# program's, which g++ instruments. The tests' own code stays as it is: clang compiles it,
# and its sanitizers' runtime is not g++'s, which the programs link. Under AddressSanitizer
# a test object is the plain build's, flag for flag (QUORIX_PROGRAM_CODE): tests that must
# know, because the sanitizers change what a program needs, ask at run time
# (tests/testmain/sanitized.h). ThreadSanitizer's flags reach every file (clang knows no
# -Wno-tsan, which g++ is passed there).
if(QUORIX_TSAN)
  list(APPEND QUORIX_TEST_COMPILE_OPTIONS -fno-sanitize=all -Wno-unknown-warning-option)
endif()

# Test code compiles with clang where the machine has clang 16: at -O0 clang builds a test
# object in about half the time g++ takes (GoogleTest's and GoogleMock's templates above
# all). The libraries and the program stay g++'s at -O2, and the tests link them as they
# are: both compilers follow one C++ ABI over the same libstdc++. scripts/test-cxx runs
# clang in g++'s place; QUORIX_TEST_CXX empty builds the tests with the build's compiler.
find_program(QUORIX_TEST_CXX NAMES clang++-16 DOC "clang for test code (empty: the build's compiler)")
set(QUORIX_TEST_LAUNCHER)
if(QUORIX_TEST_CXX AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(QUORIX_TEST_LAUNCHER ${PROJECT_SOURCE_DIR}/scripts/test-cxx ${QUORIX_TEST_CXX}
                           ${CMAKE_CXX_COMPILER_LAUNCHER} --)
endif()

# quorix_test_compiler(<target>): <target> compiles as test code (QUORIX_TEST_LAUNCHER).
# Test code is compiled without a position-independence flag of CMake's in every build (the
# compilers make position-independent code by default), and its programs are linked at
# fixed addresses, as the AddressSanitizer build's code is (CMakeLists.txt).
function(quorix_test_compiler target)
  set_target_properties(${target} PROPERTIES QUORIX_TEST_CODE ON POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(${target} PRIVATE ${QUORIX_TEST_COMPILE_OPTIONS})
  if(QUORIX_TEST_LAUNCHER)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${QUORIX_TEST_LAUNCHER}")
  endif()
endfunction()

# Test sources spend most of their compile time in GoogleTest's and GoogleMock's headers
# and in the headers most test files read (fmt, nlohmann/json, the project's error and log
# headers, the schema's common messages): one precompiled header, built once, serves every
# test target. (gRPC's headers in it bought nothing more.)
option(QUORIX_PCH "Precompile the test framework headers once for all tests" ON)
if(QUORIX_PCH)
  file(WRITE ${CMAKE_BINARY_DIR}/quorix_test_pch.cc "")
  add_library(quorix_test_pch STATIC ${CMAKE_BINARY_DIR}/quorix_test_pch.cc)
  # Linked like a test, so the header is compiled with the flags and macros tests use; the
  # schema's library, for its generated headers (written before the header is compiled).
  target_link_libraries(quorix_test_pch PUBLIC GTest::gmock Threads::Threads protobuf::libprotobuf
                                               gRPC::grpc++ fmt::fmt quorix_proto)
  quorix_test_compiler(quorix_test_pch)
  target_precompile_headers(quorix_test_pch PUBLIC
    <gmock/gmock.h> <gtest/gtest.h> <memory> <string> <string_view> <vector> <map>
    <functional> <optional> <variant> <chrono> <expected>
    <google/protobuf/message.h> <google/protobuf/descriptor.h> <google/protobuf/util/message_differencer.h>
    <google/protobuf/duration.pb.h> <google/protobuf/timestamp.pb.h> <google/protobuf/struct.pb.h>
    <google/protobuf/field_mask.pb.h> <fmt/format.h> <nlohmann/json.hpp>
    <base/error.h> <base/result.h> <base/testing/error_matchers.h> <base/log.h> <base/text.h>
    <quorix/annotations.pb.h> <buf/validate/validate.pb.h> <quorix/common/v1/metadata.pb.h>)
  # The checkout's own headers in angle brackets too: CMake writes a quoted one into the
  # generated header by its absolute path, which would make the header, and every test
  # object compiled with it, differ from clone to clone (a miss in ccache for each).
  # The header's checksum for ccache (CCACHE_PCH_EXTSUM), made from its inputs: the flags
  # it is compiled with and the headers they make it read (listed by the compiler's -M).
  # Every test object is compiled after it is written (quorix_test), and it is written
  # again whenever the header is.
  set(pch_dir ${CMAKE_BINARY_DIR}/CMakeFiles/quorix_test_pch.dir)
  set(pch_file ${pch_dir}/cmake_pch.hxx.gch)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
  separate_arguments(pch_base_flags UNIX_COMMAND
    "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}} ${CMAKE_CXX23_STANDARD_COMPILE_OPTION}")
  set(pch_target quorix_test_pch)
  # The compiler's own include directories stay out, as they do on its command line.
  set(implicit)
  foreach(dir ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" dir "${dir}")
    list(APPEND implicit "${dir}")
  endforeach()
  list(JOIN implicit "|" implicit)
  set(includes "$<REMOVE_DUPLICATES:$<TARGET_PROPERTY:${pch_target},INCLUDE_DIRECTORIES>>")
  set(includes "$<FILTER:${includes},EXCLUDE,^(${implicit})$>")
  set(defines "$<TARGET_PROPERTY:${pch_target},COMPILE_DEFINITIONS>")
  set(options "$<TARGET_PROPERTY:${pch_target},COMPILE_OPTIONS>")
  file(GENERATE OUTPUT ${pch_file}.flags CONTENT
"$<JOIN:${pch_base_flags},\n>
$<$<BOOL:${includes}>:-I$<JOIN:${includes},\n-I>>
$<$<BOOL:${defines}>:-D$<JOIN:${defines},\n-D>>
$<JOIN:${options},\n>
")
  # The compiler that writes the header, and the launcher that runs it, are summed too.
  set(pch_compiler ${CMAKE_CXX_COMPILER})
  if(QUORIX_TEST_LAUNCHER)
    set(pch_compiler "${QUORIX_TEST_CXX}|${PROJECT_SOURCE_DIR}/scripts/test-cxx")
  endif()
  add_custom_command(OUTPUT ${pch_file}.sum
    COMMAND ${CMAKE_CXX_COMPILER} @${pch_file}.flags -M -MF ${pch_file}.inputs
            -x c++-header ${pch_dir}/cmake_pch.hxx
    COMMAND ${CMAKE_COMMAND} -DQUORIX_PCH_FILE=${pch_file} -DQUORIX_CXX=${pch_compiler}
            -DQUORIX_BUILD_DIR=${CMAKE_BINARY_DIR} -DQUORIX_SOURCE_DIR=${PROJECT_SOURCE_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/QuorixPchSum.cmake
    DEPENDS ${pch_file} ${pch_file}.flags ${PROJECT_SOURCE_DIR}/cmake/QuorixPchSum.cmake
    COMMENT "checksum of the tests' precompiled header"
    VERBATIM)
  add_custom_target(quorix_test_pch_sum DEPENDS ${pch_file}.sum)
  add_dependencies(quorix_test_pch_sum quorix_test_pch)
endif()

# quorix_library(name SRCS a.cc ... DEPS lib ... [NO_UNITY] [TEST_SUPPORT])
# The sources compile in batches (quorix_unity_sources), which takes about half the time
# of one compiler run per file. Files of a batch share one translation unit, so their
# file-scoped names must differ; NO_UNITY compiles a library file by file.
# TEST_SUPPORT marks a library only tests and their drivers link (scripted servers, golden
# files, terminals): it compiles like the tests. The fakes that also run as programs of
# their own (the fake platform, its TLS server, the log service) stay at the program's level.
#
# Most libraries hold a few files, and each of their batches read the same headers again
# (protobuf, the generated schema, fmt, the SDK's core): most of a small library's compile
# time. So the batches are shared: once every directory is read, the libraries of a layer
# are compiled together, a few neighbouring libraries' files to one translation unit
# (_quorix_library_pools), and each library's archive holds the batches with its files. A
# batch also holds its neighbours' code, so a library links (link-only) what they link;
# what a consumer compiles with is unchanged.
function(quorix_library name)
  cmake_parse_arguments(ARG "NO_UNITY;TEST_SUPPORT" "" "SRCS;DEPS" ${ARGN})
  file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(pooled OFF)
  if(QUORIX_LIBRARY_POOLS AND NOT ARG_NO_UNITY AND NOT ARG_TEST_SUPPORT)
    set(pooled ON)
    foreach(prefix ${QUORIX_LIBRARY_POOL_EXCLUDE})
      if(dir MATCHES "^${prefix}(/|$)")
        set(pooled OFF)
      endif()
    endforeach()
  endif()
  set(srcs ${ARG_SRCS})
  if(pooled)
    # Compiled in the shared batches; the library keeps its files (HEADER_FILE_ONLY) for
    # editors, and gets its objects once every library is known.
    set(sources)
    foreach(src ${ARG_SRCS})
      get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      if(abs MATCHES "\\.(cc|cxx|cpp)$")
        set_source_files_properties(${abs} PROPERTIES HEADER_FILE_ONLY ON)
        list(APPEND sources ${abs})
      endif()
    endforeach()
    if(NOT sources)
      set(pooled OFF)
    endif()
  endif()
  if(NOT pooled AND NOT ARG_NO_UNITY)
    quorix_unity_sources(srcs TARGET ${name} BATCH 8 SOURCES ${ARG_SRCS})
  endif()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_TEST_SUPPORT)
    quorix_test_compiler(${name})
  endif()
  if(pooled)
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX QUORIX_POOL_SOURCES "${sources}"
                                             QUORIX_POOL_DIR ${dir})
    set_property(GLOBAL APPEND PROPERTY QUORIX_POOLED_LIBRARIES ${name})
  endif()
endfunction()

# quorix_command_package(name SRCS recipe.cc ... DEPS lib ...)
# A command package of cli/packages/<service>/<version> as three targets:
#   <name>_code          the recipe, a library like any other (in the shared batches);
#   <name>_registration  one small generated object whose start-up initialiser records the
#                        package's Build() (namespace quorix::cli::generated::<service>::
#                        <version>, from the directory) with the generated root, for the
#                        position its directory names ("msp mlflow v1alpha1"): a package never
#                        says where it attaches, the generated root's table does;
#   <name>               what programs and tests link: the registration, linked whole, since
#                        nothing refers to it.
# Only the registration is linked whole: its reference to Build() takes the recipe's
# object from the archive, and a neighbour's recipe in the same batch comes along without
# registering anything, so a program has the version groups of the packages it links and
# no others. A package whose Build() is missing fails to link instead of dropping out.
function(quorix_command_package name)
  cmake_parse_arguments(ARG "" "" "SRCS;DEPS" ${ARGN})
  quorix_library(${name}_code SRCS ${ARG_SRCS} DEPS ${ARG_DEPS})
  file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR}/cli/packages ${CMAKE_CURRENT_SOURCE_DIR})
  if(dir MATCHES "^\\.\\." OR NOT dir MATCHES "^[a-z0-9_/]+$")
    message(FATAL_ERROR "quorix_command_package(${name}): not a directory below cli/packages")
  endif()
  string(REPLACE "/" "::" namespace "${dir}")
  string(REPLACE "/" " " position "${dir}")
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_registration.cc)
  file(CONFIGURE OUTPUT ${file} CONTENT
"// Generated by cmake/QuorixTargets.cmake (quorix_command_package): the start-up
// registration of cli/packages/${dir}, linked whole.
#include \"cli/packages/root.h\"
namespace quorix::cli::generated::${namespace} {
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive);
// Inline: where a link names this archive twice (lld takes both copies), the copies share
// one initialisation and the package registers once.
[[maybe_unused]] inline const bool kRegistered =
    (RegisterVersionGroup(\"${position}\", &Build), true);
}  // namespace quorix::cli::generated::${namespace}
" @ONLY)
  add_library(${name}_registration STATIC ${file})
  target_link_libraries(${name}_registration PUBLIC ${name}_code)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_registration>")
endfunction()

# _quorix_define_lines(<defines_var> <undefs_var> <definition>...): the "#define" lines that
# give one member of a batch its own definitions (NAME or NAME=VALUE) around its files, and
# the "#undef" lines that end them before the next member's.
function(_quorix_define_lines defines_var undefs_var)
  set(defines "")
  set(undefs "")
  foreach(def ${ARGN})
    string(REGEX MATCH "^[A-Za-z_][A-Za-z0-9_]*" macro "${def}")
    set(value 1)
    if(def MATCHES "=")
      string(REGEX REPLACE "^[^=]*=" "" value "${def}")
    endif()
    string(APPEND defines "#define ${macro} ${value}\n")
    string(APPEND undefs "#undef ${macro}\n")
  endforeach()
  set(${defines_var} "${defines}" PARENT_SCOPE)
  set(${undefs_var} "${undefs}" PARENT_SCOPE)
endfunction()

# Shared library batches: on by default; the directories below the prefixes of
# QUORIX_LIBRARY_POOL_EXCLUDE keep batches of their own.
option(QUORIX_LIBRARY_POOLS "Compile small libraries of a layer in shared batches" ON)
set(QUORIX_LIBRARY_POOL_EXCLUDE "" CACHE STRING
    "Directories whose libraries keep batches of their own")
# Files a shared batch holds at most: the larger, the fewer times the common headers are
# read; a batch is compiled by one job, so not so large that two jobs wait on one. A batch
# is one translation unit to g++, whose cap on inlining growth (--param inline-unit-growth)
# is then the batch's: files that join a batch can leave small calls of their neighbours'
# hot loops out of line (docs/performance.md, "Output encoding").
set(QUORIX_LIBRARY_POOL_BATCH 24 CACHE STRING "Source files of a shared library batch")

# _quorix_link_walk(<out_var> [IMPORTED] [TYPES <regex>] [VIA <property>...] FROM <target>...)
# Every target reached from the FROM targets, themselves included, through the names their
# VIA properties list (LINK_LIBRARIES and INTERFACE_LINK_LIBRARIES by default), with a
# $<LINK_LIBRARY:...> or $<LINK_ONLY:...> around a name taken off. The walk enters a target
# only if its TYPE matches TYPES (any, by default) and it is not imported; with IMPORTED it
# enters imported targets too, through their INTERFACE_LINK_LIBRARIES. Names that are no
# target here (a system library, a target only another directory imports) are left out.
function(_quorix_link_walk out_var)
  cmake_parse_arguments(ARG "IMPORTED" "TYPES" "VIA;FROM" ${ARGN})
  if(NOT ARG_VIA)
    set(ARG_VIA LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
  endif()
  set(seen)
  set(queue ${ARG_FROM})
  while(queue)
    list(POP_FRONT queue item)
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    get_target_property(imported ${item} IMPORTED)
    get_target_property(type ${item} TYPE)
    if((imported AND NOT ARG_IMPORTED) OR (ARG_TYPES AND NOT type MATCHES "${ARG_TYPES}"))
      continue()
    endif()
    list(APPEND seen ${item})
    foreach(property ${ARG_VIA})
      if(imported AND NOT property STREQUAL "INTERFACE_LINK_LIBRARIES")
        continue()
      endif()
      get_target_property(links ${item} ${property})
      if(links)
        string(REGEX REPLACE "\\$<LINK_LIBRARY:[A-Z_]+,([^>]+)>" "\\1" links "${links}")
        string(REGEX REPLACE "\\$<LINK_ONLY:([^>]+)>" "\\1" links "${links}")
        list(APPEND queue ${links})
      endif()
    endforeach()
  endwhile()
  set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

# _quorix_linked_above(<out_var> <library>...): the targets of the tree that link, through
# any chain of targets not imported, one of the libraries (themselves included): a
# build-order edge from a shared batch of those libraries to one of them would close a
# cycle through that library's archive. One walk up the links for all of them.
function(_quorix_linked_above out_var)
  _quorix_tree_targets(targets ${PROJECT_SOURCE_DIR})
  foreach(target ${targets})
    # Programs and custom targets are linked by nothing.
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|UTILITY)$")
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    string(REGEX REPLACE "\\$<LINK_LIBRARY:[A-Z_]+,([^>]+)>" "\\1" interface "${interface}")
    foreach(link ${links} ${interface})
      if(TARGET ${link})
        get_target_property(imported ${link} IMPORTED)
        if(NOT imported)
          set_property(TARGET ${link} APPEND PROPERTY QUORIX_LINKED_BY ${target})
        endif()
      endif()
    endforeach()
  endforeach()
  _quorix_link_walk(above VIA QUORIX_LINKED_BY FROM ${ARGN})
  set(${out_var} ${above} PARENT_SCOPE)
endfunction()

# _quorix_tree_targets(<out_var> <dir>): the targets <dir> and the directories below it define.
function(_quorix_tree_targets out_var dir)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    _quorix_tree_targets(below ${subdir})
    list(APPEND found ${below})
  endforeach()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# The libraries some target links whole ($<LINK_LIBRARY:WHOLE_ARCHIVE,...>: registrations
# nothing refers to), below <dir>: a shared batch in such an archive would link its
# neighbours whole too, and twice where two of them are linked.
function(_quorix_whole_archives out_var dir)
  set(found)
  _quorix_tree_targets(targets ${dir})
  foreach(target ${targets})
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links ${target} ${property})
      string(REGEX MATCHALL "WHOLE_ARCHIVE,[^>]+" whole "${links}")
      foreach(item ${whole})
        string(REPLACE "WHOLE_ARCHIVE," "" item "${item}")
        string(REPLACE "," ";" item "${item}")
        list(APPEND found ${item})
      endforeach()
    endforeach()
  endforeach()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

function(_quorix_library_pools)
  get_property(libraries GLOBAL PROPERTY QUORIX_POOLED_LIBRARIES)
  _quorix_whole_archives(whole ${PROJECT_SOURCE_DIR})
  # The libraries of the tools that generate headers (protoc-gen-quorix) are built before
  # the headers, which batches wait for: they keep batches of their own.
  get_property(tools GLOBAL PROPERTY QUORIX_HEADER_TOOLS)
  if(tools)
    _quorix_link_walk(linked VIA LINK_LIBRARIES FROM ${tools})
    list(APPEND whole ${linked})
  endif()
  # Libraries linked whole, with compile settings of their own (options, include
  # directories set after quorix_library, a precompiled header, public definitions) or
  # linking a target only their directory imports, compile alone, in batches of their own.
  # A library's private definitions of a plain name (NAME or NAME=VALUE: the deployment's
  # endpoints and addresses, which only its own files read, never a header) do not keep it
  # out: its batch defines them around its files (#define, #undef). An include directory
  # of the compiler's own (curl's) is no part of the command line anyway.
  set(plain)
  get_directory_property(root_includes DIRECTORY ${PROJECT_SOURCE_DIR} INCLUDE_DIRECTORIES)
  get_directory_property(root_options DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_OPTIONS)
  get_directory_property(root_defs DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_DEFINITIONS)
  foreach(lib ${libraries})
    get_target_property(defs ${lib} COMPILE_DEFINITIONS)
    get_target_property(opts ${lib} COMPILE_OPTIONS)
    get_target_property(incs ${lib} INCLUDE_DIRECTORIES)
    get_target_property(pch ${lib} PRECOMPILE_HEADERS)
    if(incs)
      list(REMOVE_ITEM incs ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    endif()
    set(own_defs)
    if(defs)
      set(own_defs ${defs})
      if(root_defs)
        list(REMOVE_ITEM own_defs ${root_defs})
      endif()
      # A definition its consumers see too (PUBLIC) sets up a header, which an earlier
      # file of the batch may have read without it.
      get_target_property(public_defs ${lib} INTERFACE_COMPILE_DEFINITIONS)
      foreach(def ${own_defs})
        if(NOT def MATCHES "^[A-Za-z_][A-Za-z0-9_]*(=.*)?$" OR def IN_LIST public_defs)
          set(pch ON)
        endif()
      endforeach()
    endif()
    set_target_properties(${lib} PROPERTIES QUORIX_POOL_DEFINES "${own_defs}")
    # A target imported by the library's directory alone cannot be named by its
    # neighbours' consumers.
    get_target_property(dir ${lib} QUORIX_POOL_DIR)
    get_directory_property(local DIRECTORY ${PROJECT_SOURCE_DIR}/${dir} IMPORTED_TARGETS)
    get_target_property(links ${lib} LINK_LIBRARIES)
    foreach(link ${links})
      if(link IN_LIST local)
        get_target_property(global ${link} IMPORTED_GLOBAL)
        if(NOT global)
          set(pch ON)
        endif()
      endif()
    endforeach()
    if(lib IN_LIST whole OR pch OR NOT "${incs}" STREQUAL "${root_includes}" OR NOT "${opts}" STREQUAL "${root_options}")
      get_target_property(sources ${lib} QUORIX_POOL_SOURCES)
      get_target_property(dir ${lib} QUORIX_POOL_DIR)
      set(CMAKE_CURRENT_BINARY_DIR ${PROJECT_BINARY_DIR}/${dir})
      set(CMAKE_CURRENT_SOURCE_DIR ${PROJECT_SOURCE_DIR}/${dir})
      quorix_unity_sources(batches TARGET ${lib} BATCH 8 SOURCES ${sources})
      list(FILTER batches INCLUDE REGEX "/unity/")
      target_sources(${lib} PRIVATE ${batches})
    else()
      list(APPEND plain ${lib})
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY QUORIX_POOLED_LIBRARIES ${plain})
  _quorix_linked_above(above ${plain})
  set_property(GLOBAL PROPERTY QUORIX_POOLED_ABOVE ${above})
  # Neighbours share most headers: the files in the order of their directories, cut into
  # batches, a new one at each layer (the tree's first directory).
  set(entries)
  foreach(lib ${plain})
    get_target_property(dir ${lib} QUORIX_POOL_DIR)
    get_target_property(sources ${lib} QUORIX_POOL_SOURCES)
    foreach(src ${sources})
      list(APPEND entries "${dir}|${lib}|${src}")
    endforeach()
  endforeach()
  list(SORT entries)
  set(index 0)
  set(count 0)
  set(layer)
  set(members)
  set(text "")
  set(previous)
  set(undefs "")
  set(carried)
  foreach(entry ${entries} "|end|")
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 dir)
    list(GET parts 1 lib)
    string(REGEX REPLACE "/.*" "" entry_layer "${dir}")
    set(cut OFF)
    if(count GREATER 0 AND (count EQUAL QUORIX_LIBRARY_POOL_BATCH OR NOT entry_layer STREQUAL layer))
      set(cut ON)
    endif()
    # A library's own definitions hold around its run of files.
    if(cut OR NOT lib STREQUAL previous)
      string(APPEND text "${undefs}")
      set(undefs "")
    endif()
    if(cut OR lib STREQUAL "end")
      if(count GREATER 0)
        # A library whose files run on into the next batch (or came from the last one).
        set(split ${carried})
        set(carried)
        if(lib STREQUAL previous)
          set(carried ${lib})
          list(APPEND split ${lib})
        endif()
        _quorix_pool_batch(${index} "${text}" "${members}" "${split}")
        math(EXPR index "${index} + 1")
      endif()
      set(count 0)
      set(members)
      set(text "")
      set(previous)
    endif()
    if(lib STREQUAL "end")
      break()
    endif()
    if(NOT lib STREQUAL previous)
      get_target_property(own_defs ${lib} QUORIX_POOL_DEFINES)
      _quorix_define_lines(defines undefs ${own_defs})
      string(APPEND text "${defines}")
      set(previous ${lib})
    endif()
    list(GET parts 2 src)
    set(layer ${entry_layer})
    file(RELATIVE_PATH rel ${PROJECT_BINARY_DIR}/pools ${src})
    string(APPEND text "#include \"${rel}\"\n")
    list(APPEND members ${lib})
    math(EXPR count "${count} + 1")
  endforeach()
  # Batches of an earlier configuration that no longer exist.
  file(GLOB old ${PROJECT_BINARY_DIR}/pools/quorix_pool_*.cc)
  foreach(path ${old})
    string(REGEX REPLACE ".*quorix_pool_([0-9]+)\\.cc$" "\\1" number "${path}")
    if(number GREATER_EQUAL index)
      file(REMOVE ${path})
    endif()
  endforeach()
endfunction()

# _quorix_members_property(<out_var> <property> <target>...): the values of <property> on
# every target, each once, in the order first met.
function(_quorix_members_property out_var property)
  set(values)
  foreach(target ${ARGN})
    get_target_property(own ${target} ${property})
    if(own)
      list(APPEND values ${own})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES values)
  set(${out_var} ${values} PARENT_SCOPE)
endfunction()

# One shared batch: an object library compiled with what each member library compiles
# with, whose object goes into every member's archive. <split> names the members whose
# files run on into the batch before or after it: the batch's code calls their code there,
# so every other member links them too (link-only), or a program that takes the batch from
# another member's archive would miss it.
function(_quorix_pool_batch index text members split)
  list(REMOVE_DUPLICATES members)
  set(target quorix_pool_${index})
  _quorix_unity_write(${PROJECT_BINARY_DIR}/pools/${target}.cc "${text}")
  add_library(${target} OBJECT ${PROJECT_BINARY_DIR}/pools/${target}.cc)
  _quorix_members_property(deps LINK_LIBRARIES ${members})
  # What compiling against the members' libraries means (directories, definitions,
  # options, each taken with what it links), without a link: a library between the batch
  # and one of them may hold the batch itself.
  foreach(dep ${deps})
    if(TARGET ${dep})
      target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${dep},INTERFACE_INCLUDE_DIRECTORIES>)
      target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${dep},INTERFACE_COMPILE_DEFINITIONS>)
      target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${dep},INTERFACE_COMPILE_OPTIONS>)
    endif()
  endforeach()
  # The directories they mark as system ones (the generated schema's) stay so.
  _quorix_link_walk(seen IMPORTED FROM ${deps})
  foreach(dep ${seen})
    get_target_property(system ${dep} INTERFACE_SYSTEM_INCLUDE_DIRECTORIES)
    if(system)
      target_include_directories(${target} SYSTEM PRIVATE ${system})
    endif()
  endforeach()
  # Generated headers come from targets below the pooled libraries (the schema's), reached
  # through any library between, or from header targets of their own (the services'): the
  # batch is compiled after them.
  get_property(headers GLOBAL PROPERTY QUORIX_GENERATED_HEADER_TARGETS)
  if(headers)
    add_dependencies(${target} ${headers})
  endif()
  # It waits for what the members link, but for the libraries that link a pooled one.
  get_property(above GLOBAL PROPERTY QUORIX_POOLED_ABOVE)
  foreach(dep ${seen})
    get_target_property(imported ${dep} IMPORTED)
    if(NOT imported AND NOT dep IN_LIST above)
      add_dependencies(${target} ${dep})
    endif()
  endforeach()
  foreach(lib ${members})
    target_sources(${lib} PRIVATE $<TARGET_OBJECTS:${target}>)
    set(extra ${deps})
    list(REMOVE_ITEM extra ${members})
    get_target_property(own ${lib} LINK_LIBRARIES)
    if(own)
      list(REMOVE_ITEM extra ${own})
    endif()
    set(others ${split})
    list(REMOVE_ITEM others ${lib})
    list(APPEND extra ${others})
    foreach(dep ${extra})
      set_property(TARGET ${lib} APPEND PROPERTY INTERFACE_LINK_LIBRARIES "$<LINK_ONLY:${dep}>")
    endforeach()
  endforeach()
endfunction()

if(QUORIX_LIBRARY_POOLS)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _quorix_library_pools)
endif()

# quorix_test(name LABEL layer SRCS a_test.cc ... DEPS lib ... [PROGRAM program] [NO_UNITY]
#             [TIMEOUTS Suite seconds ...])
# The test sources compile into the object library <name>; the object libraries of one
# label link into a few test programs (quorix_test_programs, called once every directory
# is read), so gRPC, protobuf and abseil are linked a few times instead of once per test:
#   quorix_<label>_tests          the layer's tests;
#   quorix_<label>_fixture_tests  those that link test-only schema files (proto
#                                 fixtures), which the tests of the whole schema must
#                                 not see in the descriptor pool;
#   quorix_<program>_tests        with PROGRAM, for a test that must not see what the
#                                 others link (a process-wide table, say);
#   quorix_<prefix>[_<dir>]_tests below a directory that sets QUORIX_TEST_PROGRAM_ROOT
#                                 (itself, or a directory below it, <dir>) and
#                                 QUORIX_TEST_PROGRAM_PREFIX: one program per directory.
# Each test suite is its own CTest test with the layer's label, so `ctest -L sdk` runs one
# layer alone. The files compile in the program's shared batches (QUORIX_TEST_POOLS), but
# <name> stays a target of its own: target_compile_definitions and add_dependencies on it
# work as on any target (its batch defines the one and waits for the other).
# Every suite's process is ended, and fails, past the build's QUORIX_TEST_TIMEOUT; TIMEOUTS
# names the suites of <name> that need longer, each with its own bound in the plain build
# (scaled like the default in a sanitized one: QUORIX_TEST_TIMEOUT_SCALE).
function(quorix_test name)
  cmake_parse_arguments(ARG "NO_UNITY" "LABEL;PROGRAM" "SRCS;DEPS;TIMEOUTS" ${ARGN})
  if(NOT ARG_LABEL)
    message(FATAL_ERROR "quorix_test(${name}): LABEL is required")
  endif()
  set(no_unity)
  if(ARG_NO_UNITY)
    set(no_unity NO_UNITY)
  endif()
  quorix_test_objects(${name} SRCS ${ARG_SRCS} DEPS ${ARG_DEPS} ${no_unity} POOL)
  if(QUORIX_TEST_PROGRAM_ROOT)
    file(RELATIVE_PATH below ${QUORIX_TEST_PROGRAM_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT ARG_PROGRAM AND QUORIX_TEST_PROGRAM_ROOT AND NOT below MATCHES "^\\.\\.")
    set(ARG_PROGRAM ${QUORIX_TEST_PROGRAM_PREFIX})
    if(below)
      string(MAKE_C_IDENTIFIER ${below} below)
      set(ARG_PROGRAM ${QUORIX_TEST_PROGRAM_PREFIX}_${below})
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY QUORIX_TESTS ${name})
  set(timeouts)
  set(pairs ${ARG_TIMEOUTS})
  while(pairs)
    list(POP_FRONT pairs suite seconds)
    if(NOT seconds MATCHES "^[0-9]+$")
      message(FATAL_ERROR "quorix_test(${name}): TIMEOUTS ${suite} needs a number of seconds")
    endif()
    math(EXPR seconds "${seconds} * ${QUORIX_TEST_TIMEOUT_SCALE}")
    list(APPEND timeouts "${suite}=${seconds}")
  endwhile()
  set_target_properties(${name} PROPERTIES QUORIX_TEST_LABEL ${ARG_LABEL}
                                           QUORIX_TEST_PROGRAM "${ARG_PROGRAM}"
                                           QUORIX_TEST_TIMEOUTS "${timeouts}")
endfunction()

# quorix_test_objects(name SRCS a_test.cc ... DEPS lib ... [NO_UNITY])
# Test code compiled like a test, for the tests that name <name> in their DEPS: every
# test program that holds one of them links these objects (shared TEST_P bodies whose
# tables each package instantiates, say).
# quorix_test compiles its sources the same way, or in its program's shared batches.
#
# Several sources compile as one batch (quorix_unity_sources): at -O0 most of a test
# file's compile time is what every file pays again, the precompiled header and the
# inline code of the headers it includes, so a batch of twelve files costs about what two
# files cost alone. Test files of one target therefore keep their file-scoped names
# apart; NO_UNITY compiles each on its own.
function(quorix_test_objects name)
  cmake_parse_arguments(ARG "NO_UNITY;POOL" "" "SRCS;DEPS" ${ARGN})
  set(srcs ${ARG_SRCS})
  set(sources)
  foreach(src ${ARG_SRCS})
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(abs MATCHES "\\.(cc|cxx|cpp)$")
      list(APPEND sources ${abs})
    endif()
  endforeach()
  list(LENGTH sources count)
  set(pooled OFF)
  if(ARG_POOL AND QUORIX_TEST_POOLS AND NOT ARG_NO_UNITY AND count GREATER 0)
    # Compiled in the program's shared batches, or in batches of its own if its settings
    # differ (quorix_test_programs decides once every directory is read).
    set(pooled ON)
    set_source_files_properties(${sources} PROPERTIES HEADER_FILE_ONLY ON)
  elseif(count GREATER 1 AND NOT ARG_NO_UNITY)
    quorix_unity_sources(srcs TARGET ${name} BATCH 16 SOURCES ${ARG_SRCS})
  endif()
  add_library(${name} OBJECT ${srcs})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} quorix_base_testing GTest::gmock GTest::gtest)
  _quorix_test_settings(${name})
  if(pooled)
    file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set_target_properties(${name} PROPERTIES QUORIX_POOL_SOURCES "${sources}" QUORIX_POOL_DIR "${dir}")
  endif()
endfunction()

# What every target of test code compiles with: the test compiler and level, and the
# tests' precompiled header.
function(_quorix_test_settings target)
  quorix_test_compiler(${target})
  if(QUORIX_PCH)
    target_precompile_headers(${target} REUSE_FROM quorix_test_pch)
    # A target whose macros differ still builds, from the headers, with a warning.
    target_compile_options(${target} PRIVATE -Wno-error=invalid-pch)
    add_dependencies(${target} quorix_test_pch_sum)
  endif()
endfunction()

# Shared test batches: the test files of the targets that link into one test program are
# compiled together, QUORIX_TEST_POOL_BATCH files to a translation unit, instead of each
# target's files in batches of their own: a test file's compile is mostly the headers it
# reads (the project's, the generated schema's, gRPC's, fmt's: what the precompiled header
# does not hold), which a batch reads once.
option(QUORIX_TEST_POOLS "Compile the test files of one test program in shared batches" ON)
set(QUORIX_TEST_POOL_BATCH 48 CACHE STRING "Test files of a shared test batch")

# _quorix_object_deps(<out_var> <target>...): the object libraries among the targets and
# the object and interface libraries they link. An executable takes the objects only of
# object libraries it links directly, so the test program names every one (test fixtures'
# generated code). A static library holds the objects of the object libraries it links.
function(_quorix_object_deps out_var)
  _quorix_link_walk(reached TYPES "^(OBJECT|INTERFACE)_LIBRARY$" FROM ${ARGN})
  set(found)
  foreach(item ${reached})
    get_target_property(type ${item} TYPE)
    if(type STREQUAL "OBJECT_LIBRARY")
      list(APPEND found ${item})
    endif()
  endforeach()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# quorix_test_paths(test [PROGRAMS MACRO target ...] [SOURCES MACRO dir ...])
# Defines each MACRO for the test as the path of a program built by `target` relative to the
# build directory, or of a directory of this source directory relative to the checkout;
# the test reads them through BuildTreePath and SourceTreePath (tests/buildtree). Absolute
# paths in a compile command would differ in every clone, and so would ccache's hash.
function(quorix_test_paths test)
  cmake_parse_arguments(ARG "" "" "PROGRAMS;SOURCES" ${ARGN})
  set(defines)
  foreach(kind PROGRAMS SOURCES)
    set(pairs ${ARG_${kind}})
    while(pairs)
      list(POP_FRONT pairs macro what)
      if(kind STREQUAL "PROGRAMS")
        set(path "$<PATH:RELATIVE_PATH,$<TARGET_FILE:${what}>,${PROJECT_BINARY_DIR}>")
        add_dependencies(${test} ${what})
      else()
        file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${what})
      endif()
      list(APPEND defines "${macro}=\"${path}\"")
    endwhile()
  endforeach()
  target_compile_definitions(${test} PRIVATE ${defines})
  target_link_libraries(${test} PUBLIC quorix_test_buildtree)
endfunction()

# quorix_default_test_timeouts(seconds): a TIMEOUT of `seconds` for every test of the
# current directory that has none of its own.
function(quorix_default_test_timeouts seconds)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test ${tests})
    get_test_property(${test} TIMEOUT timeout)
    if(NOT timeout)
      set_tests_properties(${test} PROPERTIES TIMEOUT ${seconds})
    endif()
  endforeach()
endfunction()

# quorix_test_programs(): the test programs of every quorix_test (see there).
function(quorix_test_programs)
  get_property(tests GLOBAL PROPERTY QUORIX_TESTS)
  set(programs)
  foreach(test ${tests})
    get_target_property(label ${test} QUORIX_TEST_LABEL)
    get_target_property(program ${test} QUORIX_TEST_PROGRAM)
    _quorix_object_deps(objects ${test})
    if(NOT program)
      set(program ${label})
      foreach(object ${objects})
        get_target_property(fixture ${object} QUORIX_PROTO_FIXTURE)
        if(fixture)
          set(program ${label}_fixture)
        endif()
      endforeach()
    endif()
    list(APPEND programs ${program})
    set_property(GLOBAL APPEND PROPERTY QUORIX_PROGRAM_OBJECTS_${program} ${objects})
    set_property(GLOBAL APPEND PROPERTY QUORIX_PROGRAM_TESTS_${program} ${test})
    set_property(GLOBAL PROPERTY QUORIX_PROGRAM_LABEL_${program} ${label})
  endforeach()
  list(REMOVE_DUPLICATES programs)
  set(batch_files)
  set(labels)
  foreach(program ${programs})
    get_property(objects GLOBAL PROPERTY QUORIX_PROGRAM_OBJECTS_${program})
    get_property(program_tests GLOBAL PROPERTY QUORIX_PROGRAM_TESTS_${program})
    get_property(label GLOBAL PROPERTY QUORIX_PROGRAM_LABEL_${program})
    list(REMOVE_DUPLICATES objects)
    set(target quorix_${program}_tests)
    _quorix_test_pools(batches files ${target} ${program_tests})
    list(APPEND batch_files ${files})
    get_property(pooled GLOBAL PROPERTY QUORIX_POOLED_TESTS)
    if(pooled)
      list(REMOVE_ITEM objects ${pooled})
    endif()
    add_executable(${target})
    target_link_libraries(${target} PRIVATE ${batches} ${objects} quorix_test_main GTest::gtest)
    # The schema registers as in quorix (the test main asks for the lazy mode), libprotobuf's
    # own files deferred too where the program links the schema.
    _quorix_link_walk(reached FROM ${program_tests})
    if(quorix_proto IN_LIST reached)
      target_link_libraries(${target} PRIVATE quorix_proto_lazy_runtime)
    endif()
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
    # One ctest test a suite (QuorixTestSuites); the end-to-end suites run processes and
    # servers, and ctest starts the heavy ones first.
    set(cost_per_case 1)
    if(label STREQUAL "e2e")
      set(cost_per_case 20)
    endif()
    set(timeouts)
    foreach(test ${program_tests})
      get_target_property(own ${test} QUORIX_TEST_TIMEOUTS)
      if(own)
        list(APPEND timeouts ${own})
      endif()
    endforeach()
    list(JOIN timeouts " " timeouts)
    set(suites ${PROJECT_BINARY_DIR}/tests/${target}_suites.cmake)
    file(GENERATE OUTPUT ${suites} CONTENT
"include(${PROJECT_SOURCE_DIR}/cmake/QuorixTestSuites.cmake)
quorix_add_test_suites(PROGRAM $<TARGET_FILE:${target}> LABEL ${label}
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/tests LIST ${PROJECT_BINARY_DIR}/tests/${target}.suites
  COST_PER_CASE ${cost_per_case} TIMEOUT ${QUORIX_TEST_TIMEOUT_SECONDS} TIMEOUTS ${timeouts})
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${suites})
    set_property(GLOBAL APPEND PROPERTY QUORIX_LABEL_PROGRAMS_${label} ${target})
    list(APPEND labels ${label})
  endforeach()
  # quorix_label_<label>: the test programs of one label, and what they run (scripts/test
  # --sanitize builds only the labels it runs).
  list(REMOVE_DUPLICATES labels)
  foreach(label ${labels})
    get_property(label_programs GLOBAL PROPERTY QUORIX_LABEL_PROGRAMS_${label})
    add_custom_target(quorix_label_${label})
    add_dependencies(quorix_label_${label} ${label_programs})
  endforeach()
  # Batches of an earlier configuration that no longer exist.
  file(GLOB old ${PROJECT_BINARY_DIR}/testpools/*.cc)
  foreach(path ${old})
    if(NOT path IN_LIST batch_files)
      file(REMOVE ${path})
    endif()
  endforeach()
endfunction()

# Whether quorix_test target <test> compiles with just what a shared test batch gives it:
# the tests' options, include directories and precompiled header, and definitions only of
# its own target (each batch defines those around the target's files).
function(_quorix_test_poolable out_var test)
  set(${out_var} OFF PARENT_SCOPE)
  get_target_property(sources ${test} QUORIX_POOL_SOURCES)
  if(NOT sources)
    return()
  endif()
  get_target_property(dir ${test} QUORIX_POOL_DIR)
  set(expected_options ${QUORIX_TEST_COMPILE_OPTIONS})
  if(QUORIX_PCH)
    list(APPEND expected_options -Wno-error=invalid-pch)
  endif()
  get_directory_property(root_includes DIRECTORY ${PROJECT_SOURCE_DIR} INCLUDE_DIRECTORIES)
  get_directory_property(root_options DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_OPTIONS)
  get_directory_property(root_defs DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_DEFINITIONS)
  get_directory_property(dir_defs DIRECTORY ${PROJECT_SOURCE_DIR}/${dir} COMPILE_DEFINITIONS)
  get_target_property(options ${test} COMPILE_OPTIONS)
  get_target_property(includes ${test} INCLUDE_DIRECTORIES)
  get_target_property(pch ${test} PRECOMPILE_HEADERS)
  get_target_property(flags ${test} COMPILE_FLAGS)
  get_target_property(features ${test} COMPILE_FEATURES)
  get_target_property(defs ${test} COMPILE_DEFINITIONS)
  if(NOT "${options}" STREQUAL "${root_options};${expected_options}"
     OR NOT "${includes}" STREQUAL "${root_includes}" OR NOT "${dir_defs}" STREQUAL "${root_defs}"
     OR pch OR flags OR features)
    return()
  endif()
  # A target imported by the test's directory (or one above it) alone cannot be linked
  # from the batch.
  set(local)
  set(up ${dir})
  while(up)
    get_directory_property(imported DIRECTORY ${PROJECT_SOURCE_DIR}/${up} IMPORTED_TARGETS)
    list(APPEND local ${imported})
    get_filename_component(up ${up} DIRECTORY)
  endwhile()
  get_target_property(links ${test} LINK_LIBRARIES)
  foreach(link ${links})
    if(link IN_LIST local)
      return()
    endif()
  endforeach()
  # A definition is written as #define NAME VALUE: a plain name, with or without a value.
  if(defs)
    foreach(def ${defs})
      if(NOT def MATCHES "^[A-Za-z_][A-Za-z0-9_]*(=.*)?$")
        return()
      endif()
    endforeach()
  endif()
  set(${out_var} ON PARENT_SCOPE)
endfunction()

# _quorix_test_pools(<batches_var> <files_var> <program> <test>...): the shared batches of
# the program's tests that can be pooled (_quorix_test_poolable); the others get batches of
# their own of 16, as quorix_test_objects gives them. Each batch is an object library whose
# file includes the tests' files by their path relative to it (the same text in every
# clone, so ccache finds it), in the order of their directories; it compiles with what the
# member tests link and waits for what they wait for, and the program links the batches
# instead of the members' (empty) objects. QUORIX_POOLED_TESTS ends with every member.
function(_quorix_test_pools batches_var files_var program)
  set(entries)
  foreach(test ${ARGN})
    get_target_property(sources ${test} QUORIX_POOL_SOURCES)
    if(NOT sources)
      continue()
    endif()
    get_target_property(dir ${test} QUORIX_POOL_DIR)
    _quorix_test_poolable(poolable ${test})
    if(NOT poolable)
      set(CMAKE_CURRENT_BINARY_DIR ${PROJECT_BINARY_DIR}/${dir})
      set(CMAKE_CURRENT_SOURCE_DIR ${PROJECT_SOURCE_DIR}/${dir})
      quorix_unity_sources(own TARGET ${test} BATCH 16 SOURCES ${sources})
      list(FILTER own INCLUDE REGEX "/unity/")
      target_sources(${test} PRIVATE ${own})
      continue()
    endif()
    set_property(GLOBAL APPEND PROPERTY QUORIX_POOLED_TESTS ${test})
    foreach(src ${sources})
      list(APPEND entries "${dir}|${test}|${src}")
    endforeach()
  endforeach()
  list(SORT entries)
  set(batches)
  set(files)
  set(index 0)
  set(count 0)
  set(members)
  set(text "")
  set(previous)
  set(undefs "")
  foreach(entry ${entries} "|end|end")
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 1 test)
    list(GET parts 2 src)
    # A member's own definitions hold around its run of files.
    if(NOT test STREQUAL previous OR count EQUAL QUORIX_TEST_POOL_BATCH)
      string(APPEND text "${undefs}")
      set(undefs "")
    endif()
    if(count GREATER 0 AND (count EQUAL QUORIX_TEST_POOL_BATCH OR src STREQUAL "end"))
      set(batch ${program}_batch_${index})
      set(file ${PROJECT_BINARY_DIR}/testpools/${batch}.cc)
      file(GENERATE OUTPUT ${file} CONTENT
        "// Generated by cmake/QuorixTargets.cmake: one compiler run for these test files.\n${text}")
      _quorix_test_batch(${batch} ${file} ${members})
      list(APPEND batches ${batch})
      list(APPEND files ${file})
      math(EXPR index "${index} + 1")
      set(count 0)
      set(members)
      set(text "")
      set(previous)
    endif()
    if(src STREQUAL "end")
      break()
    endif()
    if(NOT test STREQUAL previous)
      get_target_property(defs ${test} COMPILE_DEFINITIONS)
      if(NOT defs)
        set(defs)
      endif()
      _quorix_define_lines(defines undefs ${defs})
      string(APPEND text "${defines}")
      set(previous ${test})
    endif()
    file(RELATIVE_PATH rel ${PROJECT_BINARY_DIR}/testpools ${src})
    string(APPEND text "#include \"${rel}\"\n")
    list(APPEND members ${test})
    math(EXPR count "${count} + 1")
  endforeach()
  set(${batches_var} ${batches} PARENT_SCOPE)
  set(${files_var} ${files} PARENT_SCOPE)
endfunction()

# One shared test batch <name> of <file>, compiled with what the member tests compile with.
function(_quorix_test_batch name file)
  set(members ${ARGN})
  list(REMOVE_DUPLICATES members)
  add_library(${name} OBJECT ${file})
  _quorix_members_property(links LINK_LIBRARIES ${members})
  _quorix_members_property(waits MANUALLY_ADDED_DEPENDENCIES ${members})
  target_link_libraries(${name} PUBLIC ${links})
  _quorix_test_settings(${name})
  if(waits)
    add_dependencies(${name} ${waits})
  endif()
endfunction()

# quorix_benchmark(name SRCS a_benchmark.cc ... DEPS lib ...)
# A benchmark's own sources compile like tests unless QUORIX_MEASURE is on: every build
# still compiles and links each benchmark, so none falls behind the code it times, without
# paying the program's optimiser for programs it does not run. A build to measure with
# (-DQUORIX_MEASURE=ON) compiles them at the program's level. A gRPC stub among the
# sources that the tests' stub library already holds (compiled like tests as well) is
# linked from there instead of compiled again, except in a build to measure with.
function(quorix_benchmark name)
  if(NOT QUORIX_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SRCS;DEPS" ${ARGN})
  set(srcs ${ARG_SRCS})
  set(deps ${ARG_DEPS})
  if(NOT QUORIX_MEASURE)
    get_property(stub_libraries GLOBAL PROPERTY QUORIX_STUB_LIBRARIES)
    foreach(stub_library ${stub_libraries})
      get_target_property(stubs ${stub_library} QUORIX_STUB_SOURCES)
      foreach(src ${ARG_SRCS})
        if(src IN_LIST stubs)
          list(REMOVE_ITEM srcs ${src})
          list(APPEND deps ${stub_library})
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES deps)
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${deps} benchmark::benchmark_main)
  if(NOT QUORIX_MEASURE)
    quorix_test_compiler(${name})
  endif()
endfunction()

# quorix_fuzzer(name SRCS a_fuzz.cc ... DEPS lib ...): a libFuzzer target (QUORIX_FUZZ=ON),
# built into fuzz/ of the build directory wherever it is declared, and listed for
# scripts/fuzz by quorix_fuzzer_list. Every other build compiles the target as a test of
# the `fuzz` label, the ctest test <name>, which feeds each file of fuzz/corpus/<name>/ to
# it once (tests/fuzzreplay): a target that no longer compiles, or that crashes on its
# corpus, fails the build or the tests without a clang build of its own. Its sources
# compile like tests, in the shared batches of the label's program, with libFuzzer's entry
# points renamed after the target, so that the targets' programs hold them side by side.
function(quorix_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SRCS;DEPS" ${ARGN})
  if(NOT QUORIX_FUZZ)
    _quorix_fuzz_replay(${name} "${ARG_SRCS}" "${ARG_DEPS}")
    set_property(GLOBAL APPEND PROPERTY QUORIX_FUZZ_DEPS ${ARG_DEPS})
    return()
  endif()
  add_executable(${name} ${ARG_SRCS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  set_property(GLOBAL APPEND PROPERTY QUORIX_FUZZERS ${name})
endfunction()

# The replay test of quorix_fuzzer <name>: its sources, and a generated file that registers
# the test with the renamed entry points (LLVMFuzzerInitialize only where a source defines it).
function(_quorix_fuzz_replay name srcs deps)
  set(initialize nullptr)
  set(declare_initialize "")
  foreach(src ${srcs})
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(STRINGS ${abs} defines_initialize REGEX "int[ \t]+LLVMFuzzerInitialize[ \t]*\\(")
    if(defines_initialize)
      set(initialize "&LLVMFuzzerInitialize")
      set(declare_initialize "extern \"C\" int LLVMFuzzerInitialize(int* argc, char*** argv);\n")
    endif()
  endforeach()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_replay.cc)
  file(CONFIGURE OUTPUT ${file} CONTENT
"// Generated by cmake/QuorixTargets.cmake (quorix_fuzzer): the corpus replay of ${name}.
#include <cstddef>
#include <cstdint>

#include \"tests/fuzzreplay/corpus_replay.h\"

extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
${declare_initialize}
namespace {
[[maybe_unused]] const bool k${name}Replay =
    quorix::testing::RegisterCorpusReplay(\"${name}\", &LLVMFuzzerTestOneInput, ${initialize});
}  // namespace
" @ONLY)
  quorix_test(${name}_replay LABEL fuzz SRCS ${srcs} ${file} DEPS ${deps} quorix_test_fuzzreplay)
  target_compile_definitions(${name}_replay PRIVATE LLVMFuzzerTestOneInput=${name}_TestOneInput
                                                    LLVMFuzzerInitialize=${name}_Initialize)
endfunction()

# quorix_fuzzer_list(): writes the names of every quorix_fuzzer, one a line, to
# fuzz/fuzzers.txt of the build directory, so that scripts/fuzz runs all of them. Every
# other build checks instead, where the machine has clang 16, that clang compiles what the
# fuzz targets link (_quorix_fuzz_compile_check): the replays link the libraries as g++
# compiled them, and the fuzzing build compiles them with clang.
function(quorix_fuzzer_list)
  if(NOT QUORIX_FUZZ)
    if(QUORIX_TEST_CXX)
      # Once the shared batches are made (_quorix_library_pools, deferred before this).
      cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _quorix_fuzz_compile_check)
    endif()
    return()
  endif()
  get_property(fuzzers GLOBAL PROPERTY QUORIX_FUZZERS)
  list(SORT fuzzers)
  list(JOIN fuzzers "\n" text)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/fuzz/fuzzers.txt CONTENT "${text}\n" @ONLY)
endfunction()

# The build step quorix_fuzz_compile_check: every file compiled at the program's level (shared
# batches, own batches, files) of the libraries the fuzz targets link goes through clang 16
# with the build's own command and -fsyntax-only (scripts/check-fuzz-compile), through the
# build's launcher (ccache keeps the results), once per change of the file or a header it
# reads, so the build fails on what would fail only the fuzzing build. A developer's
# scripts/build runs it; the clean build of scripts/test leaves it out (a tenth of its
# time). The schema's generated code is left out (protoc's output, which clang compiles as
# any compiler does, and a large part of a build), and so is test code, which clang
# compiles already. The list is fuzz/compile_sources.txt of the build directory, for the
# script's own use (all of it at once, with another compiler).
function(_quorix_fuzz_compile_check)
  get_property(deps GLOBAL PROPERTY QUORIX_FUZZ_DEPS)
  _quorix_link_walk(reached FROM ${deps})
  set(files)
  set(libraries)
  foreach(target ${reached})
    get_target_property(type ${target} TYPE)
    get_target_property(launcher ${target} CXX_COMPILER_LAUNCHER)
    get_target_property(schema ${target} QUORIX_SCHEMA_CODE)
    if(NOT type MATCHES "^(STATIC|OBJECT)_LIBRARY$" OR schema
       OR (QUORIX_TEST_LAUNCHER AND "${launcher}" STREQUAL "${QUORIX_TEST_LAUNCHER}"))
      continue()
    endif()
    list(APPEND libraries ${target})
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(src ${sources})
      if(src MATCHES "^\\$<TARGET_OBJECTS:([^>]+)>$")
        get_target_property(batch ${CMAKE_MATCH_1} SOURCES)
        list(APPEND files ${batch})
      elseif(src MATCHES "\\.(cc|cxx|cpp)$")
        get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${dir})
        get_source_file_property(batched ${abs} TARGET_DIRECTORY ${target} HEADER_FILE_ONLY)
        if(NOT batched)
          list(APPEND files ${abs})
        endif()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES files)
  list(SORT files)
  list(JOIN files "\n" text)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/fuzz/compile_sources.txt CONTENT "${text}\n" @ONLY)
  set(stamps)
  foreach(file ${files})
    file(RELATIVE_PATH rel ${PROJECT_BINARY_DIR} ${file})
    if(rel MATCHES "^\\.\\./")
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${file})
    endif()
    string(MAKE_C_IDENTIFIER ${rel} stamp)
    set(stamp ${PROJECT_BINARY_DIR}/fuzz/compile/${stamp}.ok)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-fuzz-compile ${PROJECT_BINARY_DIR}
              --cxx ${QUORIX_TEST_CXX} --file ${file} --stamp ${stamp}
              -- ${CMAKE_CXX_COMPILER_LAUNCHER}
      DEPENDS ${file} ${PROJECT_SOURCE_DIR}/scripts/check-fuzz-compile
      DEPFILE ${stamp}.d
      COMMENT "clang checks ${rel}"
      VERBATIM)
    list(APPEND stamps ${stamp})
  endforeach()
  # Not in `all`: scripts/build asks for it beside every target, scripts/test does not.
  add_custom_target(quorix_fuzz_compile_check DEPENDS ${stamps})
  # After the libraries: their generated headers are written by then.
  add_dependencies(quorix_fuzz_compile_check ${libraries})
endfunction()
