// JsonWriter: a ValueSink that writes JSON text, compact or indented by two blanks a
// level, with the escapes of jsontext (HTML-sensitive characters included).
#ifndef QUORIX_CLI_OUTPUT_JSON_WRITER_H_
#define QUORIX_CLI_OUTPUT_JSON_WRITER_H_

#include <ostream>
#include <string>
#include <vector>

#include "cli/output/value_sink.h"

namespace quorix::cli::io {

/// Writes the events it receives as JSON text into a string.
class JsonWriter : public ValueSink {
 public:
  /// `indent` blanks per level; 0 writes everything on one line.
  explicit JsonWriter(std::string* out, int indent = 2) : out_(out), indent_(indent) {}

  void BeginObject(size_t size) override;
  void Key(std::string_view key) override;
  void EndObject() override;
  void BeginArray(size_t size) override;
  void EndArray() override;
  void String(std::string_view value) override;
  void Number(std::string_view literal) override;
  void Bool(bool value) override;
  void Null() override;

  /// From now on, writes the text to `stream` in pieces of about `piece` bytes as it grows,
  /// so that a long text never stands whole in memory; Flush writes the rest.
  void StreamTo(std::ostream* stream, size_t piece = 64 << 10) {
    stream_ = stream;
    piece_ = piece;
  }
  /// Writes what is left to the stream given to StreamTo; whether the stream is good.
  bool Flush();

 private:
  void MaybeFlush() {
    if (stream_ != nullptr && out_->size() >= piece_) Flush();
  }
  // Starts a value: a separator and line break before a list element.
  void BeforeValue();
  void Open(char bracket, size_t size);
  void Close(char bracket);

  struct Level {
    bool first;  // no member written yet: an empty container stays "{}" or "[]"
  };
  std::string* out_;
  int indent_;
  bool after_key_ = false;
  std::vector<Level> levels_;
  std::ostream* stream_ = nullptr;
  size_t piece_ = 0;
};

}  // namespace quorix::cli::io

#endif  // QUORIX_CLI_OUTPUT_JSON_WRITER_H_
