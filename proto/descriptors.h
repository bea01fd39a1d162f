// In the quorix command the schema's descriptors are registered in the process-wide pool
// on first use, not at start-up: a message's generated code registers its file (and the
// files it imports) when its descriptor is first asked for, and a lookup by name must
// first make sure every file is registered. A program asks for this by defining
//
//   extern "C" const bool quorix_lazy_schema_descriptors = true;
//
// Every other program (tests, tools) has the whole schema registered at start-up.
//
// libprotobuf's own files (the well-known types, descriptor.proto) register themselves from
// initialisers inside its archive. A lazy program that also links quorix_proto_lazy_runtime
// keeps those registrations for later as well: a file of them is registered when its code
// first needs its descriptors (descriptor.proto at the first use of the generated pool), or
// with the schema by EnsureSchemaDescriptors.
#ifndef QUORIX_PROTO_DESCRIPTORS_H_
#define QUORIX_PROTO_DESCRIPTORS_H_

#include <cstddef>

namespace google::protobuf::internal {
struct DescriptorTable;
}  // namespace google::protobuf::internal

namespace quorix::proto {

/// Registers every file of the schema in the generated pool (once; later calls return at
/// once), so that lookups by file path or full name find them. The first call costs a
/// few milliseconds, so the quorix command makes it only where it is needed:
///   - right before a lookup by name (the registry, the operation wrapper, the JSON
///     parser and printer, whose type resolver finds an Any's payload by name);
///   - before any thread starts, the program's or gRPC's (proto/thread.h).
/// Registration from generated code and lookups in the pool both read the pool's
/// database, which a registration writes without the pool's lock: while a second thread
/// may touch descriptors, no file may still be registering. A program that defines
///
///   extern "C" const bool quorix_schema_registration_checks_threads = true;
///
/// (every test program does) has the first call fail, on standard error and with an
/// abort, when the process already runs a second thread.
void EnsureSchemaDescriptors();

/// How many of the schema's files are registered in the generated pool so far (for
/// tests that check what a command line registers).
size_t RegisteredSchemaFiles();

/// How many of libprotobuf's own files wait for EnsureSchemaDescriptors (none in a program
/// that does not defer them; for tests).
size_t DeferredRuntimeFiles();

namespace internal {

/// Called for each registration that libprotobuf's initialisers make: in a lazy program,
/// before the first EnsureSchemaDescriptors, keeps `table` for it and returns true; the
/// caller registers the file at once when this returns false.
bool DeferRuntimeFile(const ::google::protobuf::internal::DescriptorTable* table);

}  // namespace internal

}  // namespace quorix::proto

#endif  // QUORIX_PROTO_DESCRIPTORS_H_
