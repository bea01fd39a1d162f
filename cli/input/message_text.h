// Every text of a request read from a document, judged as one: a JSON "\u0000" or a YAML
// "\0" decodes into a string that the request must not carry (base/text_fault.h).
//
//   CheckMessageText(request)   // "metadata.labels[\"env\"]: the value holds a NUL byte"
#ifndef QUORIX_CLI_INPUT_MESSAGE_TEXT_H_
#define QUORIX_CLI_INPUT_MESSAGE_TEXT_H_

#include <google/protobuf/message.h>

#include "base/result.h"

namespace quorix::cli::io {

/// Ok when every string of `message` can be passed on (fields, list elements, map keys and
/// values, at any depth); else the first that cannot, by its path of field names:
/// "spec.items[2].name: the value holds a NUL byte", "metadata.labels[\"env\"]: …" for a
/// value, "metadata.labels: a key …" for a key. The texts themselves are never shown.
Status CheckMessageText(const google::protobuf::Message& message);

}  // namespace quorix::cli::io

#endif  // QUORIX_CLI_INPUT_MESSAGE_TEXT_H_
