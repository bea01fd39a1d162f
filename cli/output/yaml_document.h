// YAML documents as a tree of nodes that keep what a decoder needs: each scalar's exact
// text and whether it was written plain (so "123" and 123 stay apart), and each node's
// line and column for error messages.
//
//   Result<yaml::Document> doc = yaml::Document::Parse("spec:\n  size: 10\n");
//   const yaml::Node* root = doc->root();   // a mapping; null for an empty document
//
// Aliases refer to the node of their anchor (an anchor must be complete before it is
// used, so a document cannot refer to itself). A stream with more than one document is
// refused unless only the first is asked for. Reading is iterative: no document exhausts the stack.
// Collections nested deeper than kMaxDepth are refused while reading.
#ifndef QUORIX_CLI_OUTPUT_YAML_DOCUMENT_H_
#define QUORIX_CLI_OUTPUT_YAML_DOCUMENT_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quorix::cli::io::yaml {

/// The deepest nesting of collections a document may have, the root counting as one: as
/// deep as the JSON reader goes.
inline constexpr int kMaxDepth = 100;

/// The kind of the error of a document nested deeper than kMaxDepth: a document all the
/// same, though not read.
struct TooDeepError : ErrorKind {};

/// One node of a document.
struct Node {
  enum class Kind { kScalar, kMapping, kSequence };
  Kind kind;
  /// A scalar's text.
  std::string value;
  /// Whether a scalar was written plain (not quoted, not a block).
  bool plain = false;
  /// The tag as written ("!!str", "tag:yaml.org,2002:str"), empty when none.
  std::string tag;
  /// Where the node starts, counted from 1.
  int line = 0;
  int column = 0;
  /// A sequence's elements; a mapping's keys and values, alternately.
  std::vector<const Node*> items;

  /// Whether the node is a scalar that reads as null: a plain ~, null, Null, NULL or
  /// nothing, or one tagged !!null.
  bool IsNull() const;
};

/// A parsed document; see the file comment.
class Document {
 public:
  /// Parses the document of `text`; errors read "line %d, column %d: <problem>". A second
  /// document is an error, or with `first_only` is not read.
  static Result<Document> Parse(std::string_view text, bool first_only = false);

  /// The root node, or null when the document holds nothing (only comments or blanks).
  const Node* root() const { return root_; }
  /// The number of nodes (aliases not counted).
  size_t size() const { return nodes_.size(); }

 private:
  std::vector<std::unique_ptr<Node>> nodes_;
  const Node* root_ = nullptr;
};

}  // namespace quorix::cli::io::yaml

#endif  // QUORIX_CLI_OUTPUT_YAML_DOCUMENT_H_
