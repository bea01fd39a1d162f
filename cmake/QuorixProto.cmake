# Code generation from .proto files with Debian's protoc and gRPC C++ plugin.
#
# The .proto files of one directory are compiled by one protoc run (most of a run is
# reading the files every file of a directory imports), into a staging directory; only
# the generated files whose text changed are copied into the build tree, so editing one
# file recompiles only the code generated from it. The outputs depend on the directory's
# .proto files and on the tools, not on the files they import: protoc's C++ code refers to
# imported types by name, and a changed import is rebuilt through the headers it generates.
# A file that declares a service gets the gRPC stubs as well.
#
# protoc runs with --fatal_warnings: the schema compiles without a single warning.
#
# Generated sources build in batches. protoc's C++ code defines two file-scoped tables
# under the same names in every .pb.cc (`schemas`, `file_default_instances`); right after
# protoc, this file run as a script (cmake -P) gives them names of their own, so that any
# number of generated files share one translation unit.

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED QUORIX_SYNC_FROM)
  # cmake -DQUORIX_SYNC_FROM=<dir> -DQUORIX_SYNC_TO=<dir> -P QuorixProto.cmake
  # Copies every file that differs, so unchanged generated code keeps its time stamp and
  # nothing that includes it is rebuilt.
  file(GLOB_RECURSE synced RELATIVE ${QUORIX_SYNC_FROM} ${QUORIX_SYNC_FROM}/*)
  foreach(f ${synced})
    get_filename_component(dir ${QUORIX_SYNC_TO}/${f} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${QUORIX_SYNC_FROM}/${f} ${QUORIX_SYNC_TO}/${f} ONLY_IF_DIFFERENT)
  endforeach()
  return()
endif()

if(CMAKE_SCRIPT_MODE_FILE)
  # cmake -DQUORIX_PB_DIR=<dir> -DQUORIX_PB_FILES=<a.proto>|<b.proto>... -DQUORIX_PB_LAZY=ON|OFF
  #       -P QuorixProto.cmake
  # Post-processes the .pb.cc of each file (given relative to the import root) in <dir>.
  string(REPLACE "|" ";" files "${QUORIX_PB_FILES}")
  foreach(rel ${files})
    string(REGEX REPLACE "\\.proto$" "" stem ${rel})
    string(MAKE_C_IDENTIFIER ${rel} id)
    set(cc ${QUORIX_PB_DIR}/${stem}.pb.cc)
    file(READ ${cc} code)
    string(REGEX REPLACE "MigrationSchema(\\*?) schemas([ [])"
           "MigrationSchema\\1 schemas_${id}\\2" code "${code}")
    string(REGEX REPLACE "Message\\* const(\\*?) file_default_instances([ [])"
           "Message* const\\1 file_default_instances_${id}\\2" code "${code}")
    string(REPLACE "\n    schemas, file_default_instances, "
           "\n    schemas_${id}, file_default_instances_${id}, " code "${code}")
    if(QUORIX_PB_LAZY)
      # Registering a file's descriptors costs about 25,000 instructions; for the whole
      # schema at every start that would be most of the program's start-up. A file is
      # registered instead when its code first needs its descriptors (protobuf does that
      # itself) or when a lookup by name needs every file (EnsureSchemaDescriptors).
      string(REGEX REPLACE "PROTOBUF_ATTRIBUTE_INIT_PRIORITY2 static ::_pbi::AddDescriptorsRunner [a-zA-Z0-9_]+\\([^)]*\\);"
             "// Registered on first use." code "${code}")
    endif()
    file(WRITE ${cc} "${code}")
  endforeach()
  return()
endif()

set(QUORIX_PROTO_CMAKE ${CMAKE_CURRENT_LIST_FILE})
find_program(QUORIX_PROTOC protoc REQUIRED)
find_program(QUORIX_GRPC_CPP_PLUGIN grpc_cpp_plugin REQUIRED)

# The directory that holds google/protobuf/*.proto (the well-known types).
find_path(QUORIX_PROTOBUF_PROTO_DIR google/protobuf/descriptor.proto
  HINTS ${Protobuf_INCLUDE_DIRS} REQUIRED)

# Where the project's schema lives and where its generated code goes.
set(QUORIX_PROTO_ROOT ${PROJECT_SOURCE_DIR}/proto)
set(QUORIX_PROTO_OUT ${PROJECT_BINARY_DIR}/proto)

# _quorix_protoc(<srcs_var> ROOT <dir> OUT <dir> PROTOS <paths relative to ROOT>...)
# Adds one protoc command per directory of PROTOS and sets <srcs_var> to the generated .cc
# and .h files. Imports are resolved against ROOT first, then the schema root, then the
# well-known types.
function(_quorix_protoc srcs_var)
  cmake_parse_arguments(ARG "LAZY" "ROOT;OUT" "PROTOS" ${ARGN})
  set(lazy OFF)
  if(ARG_LAZY)
    set(lazy ON)
  endif()
  set(dirs)
  foreach(rel ${ARG_PROTOS})
    get_filename_component(dir ${rel} DIRECTORY)
    string(MAKE_C_IDENTIFIER "d_${dir}" key)
    list(APPEND dirs ${key})
    set_property(DIRECTORY APPEND PROPERTY QUORIX_PROTOS_${key} ${rel})
    set_property(DIRECTORY PROPERTY QUORIX_PROTO_DIR_${key} "${dir}")
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  set(includes -I${ARG_ROOT})
  if(NOT ARG_ROOT STREQUAL QUORIX_PROTO_ROOT)
    list(APPEND includes -I${QUORIX_PROTO_ROOT})
  endif()
  list(APPEND includes -I${QUORIX_PROTOBUF_PROTO_DIR})
  set(generated)
  foreach(key ${dirs})
    get_property(rels DIRECTORY PROPERTY QUORIX_PROTOS_${key})
    set_property(DIRECTORY PROPERTY QUORIX_PROTOS_${key} "")
    get_property(dir DIRECTORY PROPERTY QUORIX_PROTO_DIR_${key})
    set(staging ${CMAKE_CURRENT_BINARY_DIR}/protoc_staging/${key})
    set(outputs)
    set(byproducts)
    set(inputs)
    set(with_services OFF)
    foreach(rel ${rels})
      set(proto ${ARG_ROOT}/${rel})
      list(APPEND inputs ${proto})
      string(REGEX REPLACE "\\.proto$" "" stem ${rel})
      list(APPEND outputs ${ARG_OUT}/${stem}.pb.cc ${ARG_OUT}/${stem}.pb.h)
      # The gRPC stubs are compiled only for files that declare a service; the check is
      # redone when the file changes (it is a configure dependency). The plugin still
      # writes (empty) stubs for the other files of a run.
      file(STRINGS ${proto} service_lines REGEX "^[ \t]*service[ \t]+[A-Za-z_]")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${proto})
      if(service_lines)
        list(APPEND outputs ${ARG_OUT}/${stem}.grpc.pb.cc ${ARG_OUT}/${stem}.grpc.pb.h)
        set(with_services ON)
      else()
        list(APPEND byproducts ${ARG_OUT}/${stem}.grpc.pb.cc ${ARG_OUT}/${stem}.grpc.pb.h)
      endif()
    endforeach()
    set(plugin_args)
    if(with_services)
      set(plugin_args --plugin=protoc-gen-grpc=${QUORIX_GRPC_CPP_PLUGIN} --grpc_out=${staging})
    else()
      set(byproducts)
    endif()
    string(REPLACE ";" "|" file_list "${rels}")
    list(LENGTH rels count)
    add_custom_command(
      OUTPUT ${outputs}
      BYPRODUCTS ${byproducts}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${staging}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${staging}
      COMMAND ${QUORIX_PROTOC} --fatal_warnings ${includes} --cpp_out=${staging} ${plugin_args}
              ${rels}
      COMMAND ${CMAKE_COMMAND} -DQUORIX_PB_DIR=${staging} -DQUORIX_PB_FILES=${file_list}
              -DQUORIX_PB_LAZY=${lazy} -P ${QUORIX_PROTO_CMAKE}
      COMMAND ${CMAKE_COMMAND} -DQUORIX_SYNC_FROM=${staging} -DQUORIX_SYNC_TO=${ARG_OUT}
              -P ${QUORIX_PROTO_CMAKE}
      DEPENDS ${inputs} ${QUORIX_PROTOC} ${QUORIX_GRPC_CPP_PLUGIN} ${QUORIX_PROTO_CMAKE}
      WORKING_DIRECTORY ${ARG_ROOT}
      COMMENT "protoc ${dir}/ (${count} files)"
      VERBATIM)
    list(APPEND generated ${outputs})
  endforeach()
  set(${srcs_var} ${generated} PARENT_SCOPE)
endfunction()

# _quorix_proto_compile_settings(<target>): settings for targets built from generated code.
function(_quorix_proto_compile_settings target)
  target_link_libraries(${target} PUBLIC protobuf::libprotobuf gRPC::grpc++)
  # Generated code refers to the schema's own deprecated elements (an enum's range
  # constants name its first and last values, deprecated or not).
  target_compile_options(${target} PRIVATE -Wno-deprecated-declarations)
endfunction()

# _quorix_descriptor_index(<out.cc> <proto>...): the descriptor table of every file, as
# protoc names them ("descriptor_table_" and the path with "_", "/", "." and "-" written
# as "_5f", "_2f", "_2e", "_2d"), for EnsureSchemaDescriptors.
function(_quorix_descriptor_index out)
  set(decls "")
  set(refs "")
  foreach(rel ${ARGN})
    string(REPLACE "_" "_5f" id "${rel}")
    string(REPLACE "/" "_2f" id "${id}")
    string(REPLACE "." "_2e" id "${id}")
    string(REPLACE "-" "_2d" id "${id}")
    string(APPEND decls "extern const ::google::protobuf::internal::DescriptorTable descriptor_table_${id};\n")
    string(APPEND refs "    &descriptor_table_${id},\n")
  endforeach()
  list(LENGTH ARGN count)
  set(text "// Generated by cmake/QuorixProto.cmake: the descriptor tables of the schema's files.\n")
  string(APPEND text "#include <google/protobuf/generated_message_reflection.h>\n\n#include <cstddef>\n\n")
  string(APPEND text "${decls}\nnamespace quorix::proto::internal {\n\n")
  string(APPEND text "extern const ::google::protobuf::internal::DescriptorTable* const kSchemaTables[];\n")
  string(APPEND text "extern const size_t kSchemaTableCount;\n")
  string(APPEND text "const ::google::protobuf::internal::DescriptorTable* const kSchemaTables[] = {\n${refs}};\n")
  string(APPEND text "const size_t kSchemaTableCount = ${count};\n\n}  // namespace quorix::proto::internal\n")
  file(CONFIGURE OUTPUT ${out} CONTENT "${text}" @ONLY)
endfunction()

# quorix_proto_schema(<target> PACKAGES <dir>...)
# Builds the code of every .proto file directly in each listed directory of the schema
# root into the static library <target>_code, and makes <target> an interface library
# that links all of it whole: every file registers itself in the descriptor pool at
# start-up, also the files that no code refers to (files without declarations included),
# so the pool resolves every file by path and every declaration by full name.
function(quorix_proto_schema target)
  cmake_parse_arguments(ARG "" "" "PACKAGES;STUB_PACKAGES" ${ARGN})
  set(protos)
  foreach(dir ${ARG_PACKAGES})
    file(GLOB files RELATIVE ${QUORIX_PROTO_ROOT} CONFIGURE_DEPENDS
         ${QUORIX_PROTO_ROOT}/${dir}/*.proto)
    if(NOT files)
      message(FATAL_ERROR "proto package directory ${dir} holds no .proto file")
    endif()
    list(SORT files)
    list(APPEND protos ${files})
  endforeach()
  _quorix_protoc(generated LAZY ROOT ${QUORIX_PROTO_ROOT} OUT ${QUORIX_PROTO_OUT} PROTOS ${protos})
  _quorix_descriptor_index(${QUORIX_PROTO_OUT}/quorix_descriptor_index.cc ${protos})
  # The program calls the platform through its own typed clients, never through the gRPC
  # stubs: they are a library of their own (<target>_stubs) for the tests that call the
  # fake platform or check the schema through them.
  # Only the packages of STUB_PACKAGES have theirs compiled (the headers of every package
  # are generated).
  set(stubs)
  foreach(dir ${ARG_STUB_PACKAGES})
    set(in_dir ${generated})
    string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" dir_re "${QUORIX_PROTO_OUT}/${dir}")
    list(FILTER in_dir INCLUDE REGEX "^${dir_re}/[^/]+\\.grpc\\.pb\\.(cc|h)$")
    list(APPEND stubs ${in_dir})
  endforeach()
  list(FILTER generated EXCLUDE REGEX "\\.grpc\\.pb\\.cc$")
  # Generated sources concatenate cleanly (each keeps its own file-scoped names), so
  # they build in batches: a few dozen compiler runs for the whole schema.
  quorix_unity_sources(batched TARGET ${target}_code BATCH 24 SOURCES ${generated})
  add_library(${target}_code STATIC ${batched} ${QUORIX_PROTO_OUT}/quorix_descriptor_index.cc
                                    ${QUORIX_PROTO_ROOT}/descriptors.cc
                                    ${QUORIX_PROTO_ROOT}/late_types.cc
                                    ${QUORIX_PROTO_ROOT}/runtime_files.cc
                                    ${QUORIX_PROTO_ROOT}/schema_names.cc)
  if(QUORIX_SANITIZE)
    # protoc's own output keeps AddressSanitizer's checks of every access but leaves out
    # UndefinedBehaviorSanitizer's, which doubled its compile time (and the sanitized CI
    # step's build) for code the project does not write.
    set_source_files_properties(${batched} PROPERTIES COMPILE_OPTIONS -fno-sanitize=undefined)
  endif()
  # A system include directory: warnings inside generated headers (deprecated elements of
  # the schema used by the headers themselves) are not the includer's.
  target_include_directories(${target}_code SYSTEM PUBLIC ${QUORIX_PROTO_OUT})
  _quorix_proto_compile_settings(${target}_code)
  # protoc's output, which the fuzz targets' compile check leaves out (QuorixTargets).
  set_target_properties(${target}_code PROPERTIES QUORIX_SCHEMA_CODE ON)
  add_library(${target} INTERFACE)
  target_link_libraries(${target} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}_code>")
  set_property(GLOBAL PROPERTY QUORIX_PROTO_FILES ${protos})
  # Only tests call the stubs, so they compile like tests. A benchmark that times a bare
  # stub compiles the stub it calls itself, at the program's level (quorix_proto_stub_sources).
  quorix_unity_sources(batched TARGET ${target}_stubs BATCH 24 SOURCES ${stubs})
  add_library(${target}_stubs STATIC ${batched})
  # The stubs it holds, for the benchmarks that compile a stub of their own (quorix_benchmark).
  set(stub_sources ${stubs})
  list(FILTER stub_sources INCLUDE REGEX "\\.cc$")
  set_target_properties(${target}_stubs PROPERTIES QUORIX_STUB_SOURCES "${stub_sources}")
  set_property(GLOBAL APPEND PROPERTY QUORIX_STUB_LIBRARIES ${target}_stubs)
  quorix_test_compiler(${target}_stubs)
  _quorix_proto_compile_settings(${target}_stubs)
  target_link_libraries(${target}_stubs PUBLIC ${target})
endfunction()

# quorix_proto_stub_sources(<out_var> <schema file>...): the generated gRPC stub sources of
# the given schema files ("quorix/compute/v1/disk_service.proto"), to compile into a target
# of their own.
function(quorix_proto_stub_sources out_var)
  set(srcs)
  foreach(rel ${ARGN})
    string(REGEX REPLACE "\\.proto$" "" stem ${rel})
    list(APPEND srcs ${QUORIX_PROTO_OUT}/${stem}.grpc.pb.cc)
  endforeach()
  set(${out_var} ${srcs} PARENT_SCOPE)
endfunction()

# quorix_proto_fixture(<target> PROTOS <file>... [DEPS <lib>...])
# Test-only .proto files, given relative to the current source directory. They are
# compiled with the project root as import root, so a file's registered path is its
# path in the repository ("vosdk/proto/sanitize/testdata/fixture.proto") and its header
# is included the same way ("vosdk/proto/sanitize/testdata/fixture.pb.h"). They may
# import the schema ("quorix/annotations.proto"). <target> is an object library: link it
# into the test binary directly, and every fixture file is registered at start-up.
function(quorix_proto_fixture target)
  cmake_parse_arguments(ARG "" "" "PROTOS;DEPS" ${ARGN})
  file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(protos)
  foreach(p ${ARG_PROTOS})
    if(dir)
      list(APPEND protos ${dir}/${p})
    else()
      list(APPEND protos ${p})
    endif()
  endforeach()
  _quorix_protoc(generated ROOT ${PROJECT_SOURCE_DIR} OUT ${PROJECT_BINARY_DIR} PROTOS ${protos})
  quorix_unity_sources(batched TARGET ${target} BATCH 24 SOURCES ${generated})
  add_library(${target} OBJECT ${batched})
  target_include_directories(${target} PUBLIC ${PROJECT_BINARY_DIR})
  # Only tests link fixtures, so they compile like tests.
  quorix_test_compiler(${target})
  _quorix_proto_compile_settings(${target})
  target_link_libraries(${target} PUBLIC quorix_proto ${ARG_DEPS})
  set_target_properties(${target} PROPERTIES QUORIX_PROTO_FIXTURE ON)
endfunction()

# quorix_typed_clients(CLIENTS <target> LABELS <target> COMMENTS <target>
#                      COMMENTS_SRCS <file>... DEPS <lib>...)
# Runs the project's plugin (tools/protoc-gen-quorix) once over every file of the schema
# (quorix_proto_schema) and builds what it writes under the build tree:
#   CLIENTS   the typed clients and the accessor tree, vosdk/services/quorix/<pkg>/services.h
#             (one header and source per package and per ancestor of one);
#   LABELS    the endpoint-label table, registered at start-up, and the schema's name table
#             (which file declares each full name, read by proto/schema_names.cc), both
#             linked whole;
#   COMMENTS  the schema-comment table, with COMMENTS_SRCS (its lookup).
# The plugin writes into a staging directory; only files whose text changed are copied
# into place, so editing one .proto recompiles only the clients that changed.
function(quorix_typed_clients)
  cmake_parse_arguments(ARG "" "CLIENTS;LABELS;COMMENTS" "COMMENTS_SRCS;DEPS" ${ARGN})
  get_property(protos GLOBAL PROPERTY QUORIX_PROTO_FILES)
  set(nodes quorix)
  set(inputs)
  foreach(rel ${protos})
    list(APPEND inputs ${QUORIX_PROTO_ROOT}/${rel})
    # The plugin writes one node per package and per ancestor of one; the package is read
    # here as protoc reads it (a file is a configure dependency, so a change is seen).
    file(STRINGS ${QUORIX_PROTO_ROOT}/${rel} package_line
         REGEX "^[ \t]*package[ \t]+[A-Za-z0-9_.]+[ \t]*;")
    if(NOT package_line MATCHES "package[ \t]+([A-Za-z0-9_.]+)")
      continue()
    endif()
    string(REPLACE "." "/" dir "${CMAKE_MATCH_1}")
    while(dir MATCHES "^quorix/")
      list(APPEND nodes ${dir})
      get_filename_component(dir ${dir} DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES nodes)
  set(out ${PROJECT_BINARY_DIR})
  set(headers)
  set(sources)
  foreach(node ${nodes})
    list(APPEND headers ${out}/vosdk/services/${node}/services.h)
    list(APPEND sources ${out}/vosdk/services/${node}/services.cc)
  endforeach()
  set(labels_cc ${out}/vosdk/services/quorix/endpoint_labels.cc)
  set(comments_cc ${out}/vosdk/services/quorix/schema_comments.cc)
  set(names_cc ${out}/vosdk/services/quorix/schema_names.cc)
  set(staging ${CMAKE_CURRENT_BINARY_DIR}/typed_clients_staging)
  list(LENGTH protos count)
  add_custom_command(
    OUTPUT ${headers} ${sources} ${labels_cc} ${comments_cc} ${names_cc}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${staging}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${staging}
    COMMAND ${QUORIX_PROTOC} --fatal_warnings -I${QUORIX_PROTO_ROOT} -I${QUORIX_PROTOBUF_PROTO_DIR}
            --plugin=protoc-gen-quorix=$<TARGET_FILE:protoc-gen-quorix> --quorix_out=${staging}
            ${protos}
    COMMAND ${CMAKE_COMMAND} -DQUORIX_SYNC_FROM=${staging} -DQUORIX_SYNC_TO=${out}
            -P ${QUORIX_PROTO_CMAKE}
    DEPENDS ${inputs} protoc-gen-quorix ${QUORIX_PROTOC} ${QUORIX_PROTO_CMAKE}
    WORKING_DIRECTORY ${QUORIX_PROTO_ROOT}
    COMMENT "protoc-gen-quorix: typed clients of ${count} schema files"
    VERBATIM)

  # Each node's code sits in its own namespace, so the sources concatenate cleanly. Most of
  # a batch is the headers its files share (the SDK's client runtime, the generated
  # schema's): batches of 32 cost about half of what batches of 8 cost, and larger ones
  # no less.
  quorix_unity_sources(batched TARGET ${ARG_CLIENTS} BATCH 32 SOURCES ${sources} ${headers})
  add_library(${ARG_CLIENTS} STATIC ${batched})
  target_link_libraries(${ARG_CLIENTS} PUBLIC ${ARG_DEPS} ${ARG_LABELS} quorix_proto)
  target_compile_options(${ARG_CLIENTS} PRIVATE -Wno-deprecated-declarations)

  # The headers alone, for the shared library batches (QuorixTargets), which include them
  # but must not wait on the libraries that link them.
  add_custom_target(${ARG_CLIENTS}_headers DEPENDS ${headers})
  set_property(GLOBAL APPEND PROPERTY QUORIX_GENERATED_HEADER_TARGETS ${ARG_CLIENTS}_headers)
  set_property(GLOBAL APPEND PROPERTY QUORIX_HEADER_TOOLS protoc-gen-quorix)

  add_library(${ARG_LABELS}_code STATIC ${labels_cc} ${names_cc})
  target_link_libraries(${ARG_LABELS}_code PUBLIC quorix_vosdk_conn)
  add_library(${ARG_LABELS} INTERFACE)
  target_link_libraries(${ARG_LABELS} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${ARG_LABELS}_code>")

  add_library(${ARG_COMMENTS} STATIC ${ARG_COMMENTS_SRCS} ${comments_cc})
endfunction()
