// JsonWriter: a ValueSink that writes JSON text, compact or indented by two blanks a
// level, with the escapes of jsontext (HTML-sensitive characters included).
#ifndef QUORIX_CLI_OUTPUT_JSON_WRITER_H_
#define QUORIX_CLI_OUTPUT_JSON_WRITER_H_

#include <string>
#include <vector>

#include "cli/output/text_sink.h"

namespace quorix::cli::io {

/// Writes the events it receives as JSON text into a string.
class JsonWriter : public TextSink {
 public:
  /// `indent` blanks per level; 0 writes everything on one line.
  explicit JsonWriter(std::string* out, int indent = 2) : TextSink(out), indent_(indent) {}

  void BeginObject(size_t size) override;
  void Key(std::string_view key) override;
  void EndObject() override;
  void BeginArray(size_t size) override;
  void EndArray() override;
  void String(std::string_view value) override;
  void Number(std::string_view literal) override;
  void Bool(bool value) override;
  void Null() override;

 private:
  // Starts a value: a separator and line break before a list element.
  void BeforeValue();
  void Open(char bracket, size_t size);
  void Close(char bracket);

  struct Level {
    bool first;  // no member written yet: an empty container stays "{}" or "[]"
  };
  int indent_;
  bool after_key_ = false;
  std::vector<Level> levels_;
};

}  // namespace quorix::cli::io

#endif  // QUORIX_CLI_OUTPUT_JSON_WRITER_H_
