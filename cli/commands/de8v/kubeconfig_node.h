// The kubeconfig as a tree that the command edits and writes back: mappings keep their
// keys in the order of the file (a new key goes last), every scalar keeps its text, and a
// plain scalar of the file that reads as something else than a text (`true`, `3`) is
// marked so that it is written back as it was. An alias of the file is a copy of its
// anchor's node wherever it is used: kubectl writes none.
//
//   Result<KubeconfigNode> tree = KubeconfigNode::Of(*doc->root());
//   tree->Set("current-context", KubeconfigNode::Text("ctx"));
#ifndef QUORIX_CLI_COMMANDS_DE8V_KUBECONFIG_NODE_H_
#define QUORIX_CLI_COMMANDS_DE8V_KUBECONFIG_NODE_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/fs/file_kinds.h"
#include "base/result.h"
#include "base/yaml/document.h"
#include "cli/output/yaml_writer.h"

namespace quorix::cli::de8v {

/// One node of the tree; see the file comment.
struct KubeconfigNode {
  enum class Kind { kNull, kScalar, kSequence, kMapping };
  /// A mapping's entry: keys are texts (the file's others are refused when read).
  struct Entry;

  Kind kind = Kind::kNull;
  /// A scalar's text.
  std::string text;
  /// A plain scalar of the file that reads as no text: written as it is.
  bool as_written = false;
  /// A sequence's elements.
  std::vector<KubeconfigNode> items;
  /// A mapping's entries, in order.
  std::vector<Entry> entries;

  /// The most nodes a file may make, aliases copied: a file of nested aliases could
  /// otherwise make billions.
  static constexpr size_t kMaxNodes = 1'000'000;
  /// The most bytes the texts of a tree (keys and scalars, aliases copied) may come to:
  /// a few aliases of a long scalar could otherwise make terabytes. It is what a kubeconfig
  /// may hold (fs::kConfigFile): the writer writes no text in fewer bytes than it has (its
  /// escapes only lengthen), so a larger tree could only make a file too large to be read.
  static constexpr size_t kMaxTextBytes = quorix::fs::kConfigFile.max_bytes;

  /// The tree of a document's node. A key that is not a text (a collection, a null) is
  /// refused with its place: "line %d, column %d: a key that is not a text". A file whose
  /// aliases make more than kMaxNodes nodes or kMaxTextBytes bytes of text is refused as
  /// unfit (fs::UnfitFileError): "the file's aliases make more than 1000000 nodes", "with
  /// its aliases written out, the file would be larger than 16 MiB, the most a kubeconfig
  /// may hold".
  static Result<KubeconfigNode> Of(const yaml::Node& node);

  static KubeconfigNode Text(std::string_view text);
  static KubeconfigNode Sequence();
  static KubeconfigNode Mapping();
  /// A scalar written as it is (a `false` that is no text).
  static KubeconfigNode Plain(std::string_view text);

  bool IsScalar() const { return kind == Kind::kScalar; }
  bool IsMapping() const { return kind == Kind::kMapping; }
  bool IsSequence() const { return kind == Kind::kSequence; }
  /// Whether the node is a scalar of text `s`.
  bool IsText(std::string_view s) const { return kind == Kind::kScalar && text == s; }

  /// The value of `key` in a mapping; null when there is none or the node is no mapping.
  const KubeconfigNode* Find(std::string_view key) const;
  KubeconfigNode* Find(std::string_view key);
  /// Puts `value` under `key` of a mapping: in place of the key's value, or as a new
  /// entry last. Returns the value stored.
  KubeconfigNode& Set(std::string_view key, KubeconfigNode value);

  /// Writes the node: texts by the writer's rule, the scalars marked as written as they are.
  void Write(io::YamlWriter& w) const;
};

struct KubeconfigNode::Entry {
  std::string key;
  /// A plain key of the file that reads as no text: written as it is.
  bool key_as_written = false;
  KubeconfigNode value;
};

}  // namespace quorix::cli::de8v

#endif  // QUORIX_CLI_COMMANDS_DE8V_KUBECONFIG_NODE_H_
