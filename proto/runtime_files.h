// The tables of libprotobuf's own files that the program links, as its initialisers hand
// them to the registration (descriptors.h): where the pool of late types (late_types.h)
// finds a name that no schema file declares, the schema's name table listing only its own.
#ifndef QUORIX_PROTO_RUNTIME_FILES_H_
#define QUORIX_PROTO_RUNTIME_FILES_H_

#include <span>

namespace google::protobuf::internal {
struct DescriptorTable;
}  // namespace google::protobuf::internal

namespace quorix::proto::internal {

/// Notes `table`, one of libprotobuf's own files its initialisers register (before main).
void NoteRuntimeFile(const ::google::protobuf::internal::DescriptorTable* table);

/// The tables noted, in a program that links quorix_proto_lazy_runtime; empty in any other.
std::span<const ::google::protobuf::internal::DescriptorTable* const> RuntimeFileTables();

}  // namespace quorix::proto::internal

#endif  // QUORIX_PROTO_RUNTIME_FILES_H_
