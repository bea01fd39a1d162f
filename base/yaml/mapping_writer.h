// A writer of small YAML documents of nested mappings, laid out as the client's files
// are: block mappings indented by four spaces, an empty mapping in flow form ("{}"), and
// each string in the plainest form that reads back as that same string.
//
//   MappingWriter w;
//   w.BeginMap("profiles");
//   w.BeginMap("prod");
//   w.String("endpoint", "api.example.net");
//   w.EndMap();
//   w.EndMap();
//   std::string text = w.Text();
//   // profiles:
//   //     prod:
//   //         endpoint: api.example.net
//
// Strings that a YAML reader would take for something else (null, a boolean, a number),
// that begin or end with blanks, or that hold indicators or control characters are
// written in double quotes; multi-line texts (a PEM key) as literal blocks. The choice is
// `kConfigFileYaml` of base/yaml/scalar.h: other programs read these files too. A key that
// YAML would not read on its value's line (over 1,024 characters as written) is written as
// an explicit key, "? key" and then ": value" on the next line. What the reader of
// base/yaml/document.h, which checks these files before they are read, refuses
// raw or takes for a line break (C1 controls, a next-line U+0085, the line separator
// U+2028) is escaped in double quotes; other bytes stay as they are, UTF-8 or not (the
// configuration refuses texts that are not UTF-8 before it writes them).
#ifndef QUORIX_BASE_YAML_MAPPING_WRITER_H_
#define QUORIX_BASE_YAML_MAPPING_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::yaml {

/// Builds a block-mapping document; see the file comment. Keys are written in the order
/// given.
class MappingWriter {
 public:
  /// `key: value`, the value quoted or as a literal block where needed.
  void String(std::string_view key, std::string_view value);
  /// `key: 123`.
  void Int(std::string_view key, int64_t value);
  /// `key: null`.
  void Null(std::string_view key);
  /// Opens the mapping under `key`; entries follow until EndMap. A mapping that gets no
  /// entries is written `key: {}`.
  void BeginMap(std::string_view key);
  /// Closes the innermost open mapping.
  void EndMap();
  /// The document so far (every mapping must be closed).
  std::string Text() const;

 private:
  void OpenPending();
  void Indent(size_t depth);
  /// Writes `key` at `depth` up to its ":", as an explicit key ("? key" on a line of its
  /// own) when it is too long for the value's line.
  void Key(size_t depth, std::string_view key);

  std::string out_;
  // Keys of mappings opened but not yet given an entry, innermost last; they are written
  // only once an entry arrives (or as "{}" when the mapping closes empty).
  std::vector<std::string> pending_;
  size_t depth_ = 0;
};

/// `s` as a YAML flow scalar: plain when that reads back as `s` to any reader, else
/// double-quoted (`kConfigFileYaml` of base/yaml/scalar.h).
std::string YamlFlowScalar(std::string_view s);

}  // namespace quorix::yaml

#endif  // QUORIX_BASE_YAML_MAPPING_WRITER_H_
