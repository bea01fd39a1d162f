// In the quorix command the schema's descriptors are registered in the process-wide pool
// on first use, not at start-up: a message's generated code registers its file (and the
// files it imports) when its descriptor is first asked for, and a lookup by name must
// first make sure every file is registered. A program asks for this by defining
//
//   extern "C" const bool quorix_lazy_schema_descriptors = true;
//
// Every other program (tests, tools) has the whole schema registered at start-up.
#ifndef QUORIX_PROTO_DESCRIPTORS_H_
#define QUORIX_PROTO_DESCRIPTORS_H_

namespace quorix::proto {

/// Registers every file of the schema in the generated pool (once; later calls return at
/// once), so that lookups by file path or full name find them. The first call costs a
/// few milliseconds. Call it on the main thread before work that may reflect over
/// messages on other threads: protobuf registers files from generated code under a lock
/// of its own.
void EnsureSchemaDescriptors();

}  // namespace quorix::proto

#endif  // QUORIX_PROTO_DESCRIPTORS_H_
