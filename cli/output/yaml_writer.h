// YamlWriter: a ValueSink that writes a YAML document in block style.
//
//   metadata:
//     id: disk-1
//     labels: {}
//   items:
//     - name: a
//       size: "10"
//
// Mappings and lists are written in block style at `indent` blanks a level, a list under
// a key one level deeper than the key, a collection inside a list item starting on the
// item's line; empty collections as "{}" and "[]". Texts are plain where they read back as
// the same text and quoted otherwise, texts with line breaks as literal blocks
// (`kOutputYaml` of base/yaml/scalar.h, or the rule given: `kConfigFileYaml` for a file
// another program reads, the kubeconfig); numbers, booleans and null as themselves. The
// document ends with a line break.
#ifndef QUORIX_CLI_OUTPUT_YAML_WRITER_H_
#define QUORIX_CLI_OUTPUT_YAML_WRITER_H_

#include <string>
#include <vector>

#include "base/yaml/scalar.h"
#include "cli/output/text_sink.h"

namespace quorix::cli::io {

/// Writes the events it receives as YAML text into a string.
class YamlWriter : public TextSink {
 public:
  /// `indent` blanks per level (2 for messages, 4 for plain values); texts as `quoting`
  /// says.
  explicit YamlWriter(std::string* out, int indent = 2, const YamlQuoting& quoting = kOutputYaml)
      : TextSink(out), indent_(indent), quoting_(quoting) {}

  void BeginObject(size_t size) override;
  void Key(std::string_view key) override;
  void EndObject() override;
  void BeginArray(size_t size) override;
  void EndArray() override;
  void String(std::string_view value) override;
  /// A key written as it is given, with no quotes: a plain key of a file kept as it was
  /// read.
  void PlainKey(std::string_view key);
  void Number(std::string_view literal) override;
  void Bool(bool value) override;
  void Null() override;

 private:
  struct Frame {
    bool mapping;
    bool empty;         // announced with no entries: written as "{}" or "[]"
    int indent;         // column of the keys or dashes
    bool inline_first;  // the first entry continues the current line
    size_t count;       // entries written
  };

  // Writes what comes before a value in the current position (the dash of a list item)
  // and returns the column its content would be indented to.
  int BeginValue();
  // A value that fits on the current line, written in `style` (not a literal block).
  void InlineScalar(std::string_view text, YamlStyle style = YamlStyle::kPlain);
  void Open(bool mapping, size_t size);
  // Starts an entry of the current mapping: its indentation, or the explicit key's marker.
  void WriteKey(std::string_view written, std::string_view key);

  int indent_;
  YamlQuoting quoting_;
  bool after_key_ = false;
  std::vector<Frame> frames_;
};

}  // namespace quorix::cli::io

#endif  // QUORIX_CLI_OUTPUT_YAML_WRITER_H_
