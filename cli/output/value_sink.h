// ValueSink: the ordered tree of a value, delivered as a stream of events.
//
// The message encoder (proto_encoder.h) walks a message once and describes the tree of
// its JSON mapping to a sink; each output form is a sink: JSON text (json_writer.h), YAML
// text (yaml_writer.h) and the generic value that JSONPath and table cells read
// (tree_builder.h). An object's members come as Key followed by one value; containers
// announce how many members or elements follow, so a writer can print an empty one as
// "{}" or "[]" without looking ahead.
#ifndef QUORIX_CLI_OUTPUT_VALUE_SINK_H_
#define QUORIX_CLI_OUTPUT_VALUE_SINK_H_

#include <cstddef>
#include <string_view>

namespace quorix::cli::io {

/// Receives the events of one value; see the file comment.
class ValueSink {
 public:
  virtual ~ValueSink() = default;
  /// Opens an object of `size` members.
  virtual void BeginObject(size_t size) = 0;
  /// The key of the next member.
  virtual void Key(std::string_view key) = 0;
  /// Closes the innermost object.
  virtual void EndObject() = 0;
  /// Opens a list of `size` elements.
  virtual void BeginArray(size_t size) = 0;
  /// Closes the innermost list.
  virtual void EndArray() = 0;
  /// A text (any bytes; writers replace what is not UTF-8).
  virtual void String(std::string_view value) = 0;
  /// A number, as a JSON number literal ("12", "-0.5", "1e+21").
  virtual void Number(std::string_view literal) = 0;
  /// true or false.
  virtual void Bool(bool value) = 0;
  /// null.
  virtual void Null() = 0;
};

}  // namespace quorix::cli::io

#endif  // QUORIX_CLI_OUTPUT_VALUE_SINK_H_
