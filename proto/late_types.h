// The types a run meets only once its threads may read descriptors: the payload of an Any
// in an answer (an operation's request, its progress data) whose file the run did not
// register. Registering that file then would write the generated pool's database while
// other threads read it (descriptors.h), so such a type comes from a pool of its own
// instead: built on demand, under that pool's lock, from the encoded files the schema's
// code holds (constant data that nothing writes), with its messages made by a dynamic
// factory. Its descriptors say what the generated pool's would (names, fields, options),
// so whatever reads them by reflection prints the same; they are copies, never pointers
// into the generated pool.
//
// descriptors.h turns to this pool by itself once threads are prepared; only the
// functions there use it.
#ifndef QUORIX_PROTO_LATE_TYPES_H_
#define QUORIX_PROTO_LATE_TYPES_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/type_resolver.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace quorix::proto::internal {

/// The message type `full_name` of any schema file (or of libprotobuf's own files that the
/// schema imports), built in the pool of late types; null when no such file declares it.
const google::protobuf::Descriptor* FindLateMessageType(std::string_view full_name);

/// The service `full_name`, as FindLateMessageType finds a message type.
const google::protobuf::ServiceDescriptor* FindLateService(std::string_view full_name);

/// The prototype of a type of the pool of late types; null for a type of any other pool.
const google::protobuf::Message* LatePrototype(const google::protobuf::Descriptor& type);

/// A resolver of type URLs ("type.googleapis.com/<full name>") over the pool of late
/// types, for libprotobuf's JSON conversions: it finds every type of the schema.
google::protobuf::util::TypeResolver* LateTypeResolver();

/// For tests: how many files were decoded for the pool of late types, and whether it built
/// the file `filename`.
size_t LateFilesDecoded();
bool IsLateFileBuilt(const std::string& filename);

}  // namespace quorix::proto::internal

#endif  // QUORIX_PROTO_LATE_TYPES_H_
