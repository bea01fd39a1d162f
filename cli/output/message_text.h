// The JSON and YAML texts of a message as --format json and --format yaml write them
// (output.h), for the formats and for the table cells that hold a whole message.
#ifndef QUORIX_CLI_OUTPUT_MESSAGE_TEXT_H_
#define QUORIX_CLI_OUTPUT_MESSAGE_TEXT_H_

#include <google/protobuf/message.h>

#include <string>

#include "base/result.h"

namespace quorix::cli::io {

/// The JSON text of `message`, indented by two blanks; "{}" for an empty message.
Result<std::string> MarshalJSON(const google::protobuf::Message& message, bool emit_unpopulated);

/// The YAML text of `message`, ending with a line break.
Result<std::string> MarshalYAML(const google::protobuf::Message& message, bool emit_unpopulated);

}  // namespace quorix::cli::io

#endif  // QUORIX_CLI_OUTPUT_MESSAGE_TEXT_H_
