// The YAML reader of quorix: a document as a tree of nodes that keep what a decoder needs,
// each scalar's exact text (no type conversion: ~, null and yes stay as written) and
// whether it was written plain (so "123" and 123 stay apart), and each node's line and
// column for error messages.
//
//   Result<yaml::Document> doc = yaml::Document::Parse("spec:\n  size: 10\n");
//   const yaml::Node* root = doc->root();   // a mapping; null for an empty document
//
// It reads with libfyaml's event API, which reads YAML 1.2 as it is written (tabs as
// separation, empty keys, every flow form; a comment glued to a quoted scalar and a quoted
// scalar's continuation lines under its indentation refused): the exact text of every
// scalar, errors that name the line and column, and reading that is iterative, so that no
// document exhausts the stack; collections nested deeper than the limit are refused as soon
// as they open. A byte a YAML stream may not hold is refused before the parser sees it
// (characters.h), whoever calls: the parser loops for good on some of them. Aliases
// refer to the node of their anchor (an anchor must be complete before it is used, so a
// document cannot refer to itself), or stay aliases when asked. A stream with more than
// one document is refused unless only the first is asked for.
#ifndef QUORIX_BASE_YAML_DOCUMENT_H_
#define QUORIX_BASE_YAML_DOCUMENT_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quorix::yaml {

/// The deepest nesting of collections a document may have by default, the root counting as
/// one: as deep as the JSON reader goes.
inline constexpr int kMaxDepth = 100;

/// The kind of the error of a document nested deeper than the limit: a document all the
/// same, though not read.
struct TooDeepError : ErrorKind {};

/// One node of a document.
struct Node {
  /// kAlias only when aliases are kept (ParseOptions::keep_aliases).
  enum class Kind { kScalar, kMapping, kSequence, kAlias };
  Kind kind;
  /// A scalar's text; an alias's anchor name.
  std::string value;
  /// Whether a scalar was written plain (not quoted, not a block).
  bool plain = false;
  /// The tag, its handle resolved (!!str as "tag:yaml.org,2002:str"; the non-specific
  /// one as "!"), empty when none.
  std::string tag;
  /// Where the node starts, counted from 1: at its first property (anchor or tag), a quoted
  /// scalar at its quote, a block scalar at its indicator ("|" or ">").
  int line = 0;
  int column = 0;
  /// A sequence's elements; a mapping's keys and values, alternately.
  std::vector<const Node*> items;

  /// Whether the node is a scalar that reads as null: a plain ~, null, Null, NULL or
  /// nothing, or one tagged !!null.
  bool IsNull() const;
  /// The value of a mapping's first key that is a scalar of text `key` (written plain or
  /// quoted, not null); null when there is none or the node is not a mapping.
  const Node* Find(std::string_view key) const;
};

/// How a text is read.
struct ParseOptions {
  /// Only the first document is read: the reading stops at its end. Otherwise a second
  /// document is an error. A byte a stream may not hold is refused unless the first
  /// document ended before it, by "..." or by the "---" of the next one.
  bool first_only = false;
  /// Each alias stays a node of its own (Kind::kAlias, its anchor's name as `value`)
  /// rather than the node of its anchor, and no anchor is looked up: for a reader that
  /// refuses aliases with a message of its own.
  bool keep_aliases = false;
  /// The deepest nesting of collections read, the root counting as one; deeper is a
  /// TooDeepError.
  int max_depth = kMaxDepth;
};

/// A parsed document; see the file comment.
class Document {
 public:
  /// Parses the document of `text`; errors read "line %d, column %d: <problem>".
  static Result<Document> Parse(std::string_view text, const ParseOptions& options = {});

  /// The root node, or null when the document holds nothing (only comments or blanks).
  const Node* root() const { return root_; }
  /// The number of nodes (an alias that refers to its anchor's node not counted).
  size_t size() const { return nodes_.size(); }

 private:
  std::vector<std::unique_ptr<Node>> nodes_;
  const Node* root_ = nullptr;
};

}  // namespace quorix::yaml

#endif  // QUORIX_BASE_YAML_DOCUMENT_H_
