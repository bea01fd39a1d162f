// The protocol-buffer JSON reader's errors, placed in the document. The reader names the
// path of what it refused but not where it stands:
//
//   (spec) badfield: Cannot find field.             a member that names no field
//   (spec.size_bytes): invalid value "abc" for …     a value at a path
//   spec: Proto field is not repeating, …           a member of the top-level object
//
// ParseJsonDecodeError reads such a message back and finds its member or value in the
// document (a JSON document that CheckJson took), so that the error can name its line and
// column as the YAML reader's errors do ("2:3: spec: unknown field \"badfield\"").
#ifndef QUORIX_CLI_INPUT_JSON_DECODE_ERROR_H_
#define QUORIX_CLI_INPUT_JSON_DECODE_ERROR_H_

#include <google/protobuf/descriptor.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorix::cli::io {

/// A reader's error read back: what it is about and where.
struct JsonDecodeError {
  /// The path of field names of the object or value it is about, as the reader writes it
  /// ("metadata.labels[1].value"); empty for the top-level object.
  std::string path;
  /// The member name that names no field of the object at `path`, as written.
  std::optional<std::string> unknown_field;
  /// The reader's own words, otherwise (the whole message when it has no path).
  std::string problem;
  /// The byte of the document the error is about: the unknown member's name, else the
  /// value; none when the document has no such place.
  std::optional<size_t> offset;
};

/// `message`, an error of the protocol-buffer JSON reader about `json` read into `type`,
/// read back.
JsonDecodeError ParseJsonDecodeError(std::string_view json,
                                     const google::protobuf::Descriptor& type,
                                     std::string_view message);

}  // namespace quorix::cli::io

#endif  // QUORIX_CLI_INPUT_JSON_DECODE_ERROR_H_
