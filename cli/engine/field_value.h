// Flag values bound to a field of a protocol-buffer message through reflection.
//
// A request flag writes straight into its field while the command line is parsed: the
// value reads and writes the field of the message it was made for, so the flag's text,
// its default text and the reset mask always see what the field holds.
//
// | field                       | type word      | text                               |
// |-----------------------------|----------------|------------------------------------|
// | string                      | string         | the text                           |
// | int32, int64, sint, sfixed  | int32, int64   | decimal (0x, 0o, 0, 0b accepted)   |
// | uint32, uint64, fixed       | uint32, uint64 | decimal                            |
// | bool                        | bool           | "true", "false"                    |
// | float, double               | float32, float64 | shortest round-trip decimal      |
// | bytes                       | bytesBase64    | standard base64                    |
// | repeated string             | stringSlice    | "[a,b]"; one CSV record a use      |
// | repeated int32, sint, sfixed | int32Slice    | "[1,2]"; comma-separated, appended |
// | map<string, string>         | stringToString | "[a=1,b=2]"; pairs added a use     |
#ifndef QUORIX_CLI_ENGINE_FIELD_VALUE_H_
#define QUORIX_CLI_ENGINE_FIELD_VALUE_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <memory>
#include <string>
#include <string_view>

#include "cli/flags/value.h"

namespace quorix::cli::engine {

/// Whether a field of this kind gets a value of NewFieldValue.
bool IsBindableField(const google::protobuf::FieldDescriptor& field);

/// A value over `field` of `*message` (which must outlive it); null when the field's kind
/// is not in the table of the file comment.
std::unique_ptr<flags::Value> NewFieldValue(google::protobuf::Message* message,
                                            const google::protobuf::FieldDescriptor* field);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_FIELD_VALUE_H_
