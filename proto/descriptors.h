// In the quorix command the schema's descriptors are registered in the process-wide pool
// on first use, not at start-up: a message's generated code registers its file (and the
// files it imports) when its descriptor is first asked for, and a lookup by name first
// registers the file that declares the name (found in the schema's name table, written
// beside the schema's code when the program is built) and what that file imports. A
// program asks for this by defining
//
//   extern "C" const bool quorix_lazy_schema_descriptors = true;
//
// Every other program (tests, tools) has the whole schema registered at start-up.
//
// libprotobuf's own files (the well-known types, descriptor.proto) register themselves from
// initialisers inside its archive. A lazy program that also links quorix_proto_lazy_runtime
// keeps those registrations for later as well: a file of them is registered when its code
// first needs its descriptors (descriptor.proto at the first use of the generated pool), or
// with a run's schema (RegisterRunSchema) or the whole schema (EnsureSchemaDescriptors).
//
// Registration from generated code and lookups in the pool both read the pool's database,
// which a registration writes without the pool's lock (and libprotobuf's message factory
// reads its list of registered files without one): while a second thread may touch
// descriptors, no file may still be registering. So a run registers what it needs before
// it starts a thread (proto/thread.h), and nothing after:
//   - a run that knows its needs (an API method's command: its service's file and what it
//     imports, and the files its output, input and error handling look names up in; a
//     hand-written command that calls the API: the services it calls) says so with
//     RegisterRunSchema, or with DeferRunSchema for what only its first thread needs (the
//     calls a run may make: registered by PrepareForThreads, so a run that makes none
//     registers none); PrepareForThreads then registers nothing more;
//   - any other run gets the whole schema from PrepareForThreads, as do the runs that walk
//     all of it (docs, the census) from EnsureSchemaDescriptors.
// Once threads are prepared, a lookup by name of a type whose file is not registered (the
// payload of an Any in an answer: an operation's request of another service) registers
// nothing: the type comes from the pool of late types (late_types.h), which reads only
// constant data and serialises its own builds, so any thread may ask at any time.
// PrototypeOf makes messages of either pool, and JsonToMessage and MessageToJson resolve
// an Any's payload in both.
// A program that defines
//
//   extern "C" const bool quorix_schema_registration_checks_threads = true;
//
// (every test program does) has every registration that still has a file to add fail, on
// standard error and with an abort, when the process already runs a second thread. The
// quorix command counts the files registered after threads were prepared instead
// (FilesRegisteredAfterThreads; its tests read the count, main/main.cc).
#ifndef QUORIX_PROTO_DESCRIPTORS_H_
#define QUORIX_PROTO_DESCRIPTORS_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "proto/schema_names.h"

namespace google::protobuf::internal {
struct DescriptorTable;
}  // namespace google::protobuf::internal

namespace quorix::proto {

/// Registers every file of the schema in the generated pool (once; later calls return at
/// once), so that lookups by file path and walks over every file find them all. The first
/// call costs some 37 million instructions: only runs that walk the whole schema make it.
/// A lookup of one name goes through RegisterFileOf instead.
void EnsureSchemaDescriptors();

/// Makes sure that a lookup of `full_name` (a message, enum, service or extension, or an
/// element of one: "quorix.compute.v1.Disk.spec") in the generated pool finds it wherever
/// the whole schema would: registers the schema file that declares it and the files that
/// one imports, or for a name no schema file declares, libprotobuf's own files. The name
/// table lists every name the schema declares, so a name it lacks is in no file: nothing
/// more is registered for it. Cheap once the file is registered. Once threads are
/// prepared it registers nothing (see the file comment).
void RegisterFileOf(std::string_view full_name);

/// The message type `full_name`: from the generated pool, its file registered first
/// (RegisterFileOf); once threads are prepared, from the pool of late types when its file
/// is not registered. Null when no linked file declares it.
const google::protobuf::Descriptor* FindMessageTypeByName(std::string_view full_name);

/// The service `full_name`, found as FindMessageTypeByName finds a message type.
const google::protobuf::ServiceDescriptor* FindServiceByName(std::string_view full_name);

/// The prototype of `type`, of the generated pool or of the pool of late types (a dynamic
/// message); null for a type of any other pool.
const google::protobuf::Message* PrototypeOf(const google::protobuf::Descriptor& type);

/// Registers every type that a JSON text names as an Any's payload ("@type") before a
/// parser that resolves them by name reads it. A text whose names cannot be read for sure
/// (escapes) gets the whole schema. Once threads are prepared it registers nothing.
void RegisterTypesNamedInJson(std::string_view json);

/// libprotobuf's JsonStringToMessage, with the payload types of the text's Anys found in
/// any schema file: registered first (RegisterTypesNamedInJson), or once threads are
/// prepared, resolved in the pool of late types where the generated pool lacks one.
google::protobuf::util::Status JsonToMessage(
    std::string_view json, google::protobuf::Message* message,
    const google::protobuf::util::JsonParseOptions& options);

/// libprotobuf's MessageToJsonString, with the payload types of the message's Anys found
/// as JsonToMessage finds them.
google::protobuf::util::Status MessageToJson(
    const google::protobuf::Message& message, std::string* json,
    const google::protobuf::util::JsonPrintOptions& options);

/// Registers what a run needs before it starts threads: the files of `full_names`
/// (RegisterFileOf) and libprotobuf's own files. PrepareForThreads then adds no file, and
/// lookups by name register at most the file of a name outside these.
void RegisterRunSchema(std::initializer_list<std::string_view> full_names);
void RegisterRunSchema(std::span<const std::string_view> full_names);

/// What a run registers if it comes to start a thread: `full_names` are kept (copied), and
/// the first PrepareSchemaForThreads registers them as RegisterRunSchema does. A run that
/// names the calls it may make this way registers none of their files when it makes none
/// (a help shown, a run that stops before its call), as no call is made without gRPC's
/// threads. Names kept once threads are prepared are dropped: nothing registers then.
void DeferRunSchema(std::span<const std::string_view> full_names);

/// Called before anything that starts a thread (proto/thread.h): registers what the run
/// deferred (DeferRunSchema), then the whole schema unless the run registered its own
/// (RegisterRunSchema). From then on lookups by
/// name register nothing; a file that generated code still registers on first use counts
/// in FilesRegisteredAfterThreads.
void PrepareSchemaForThreads();

/// How many of the schema's files are registered in the generated pool so far (for
/// tests that check what a command line registers).
size_t RegisteredSchemaFiles();

/// How many files the schema has.
size_t SchemaFileCount();

/// How many of the schema's files were registered after the first PrepareSchemaForThreads,
/// by any path (a lookup by name, generated code on first use); for tests: a run that
/// knows its needs registers none.
size_t FilesRegisteredAfterThreads();

/// How many of libprotobuf's own files wait for their registration (none in a program
/// that does not defer them; for tests).
size_t DeferredRuntimeFiles();

namespace internal {

/// Called for each registration that libprotobuf's initialisers make: in a lazy program,
/// before the first registration of the program's own, keeps `table` for it and returns
/// true; the caller registers the file at once when this returns false.
bool DeferRuntimeFile(const ::google::protobuf::internal::DescriptorTable* table);

}  // namespace internal

}  // namespace quorix::proto

#endif  // QUORIX_PROTO_DESCRIPTORS_H_
