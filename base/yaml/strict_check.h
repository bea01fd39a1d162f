// The program's own rules over a YAML document, for the files it reads back to rewrite
// them (the configuration, the credentials cache, the kubeconfig): a rewrite of a tree must
// not lose what its reader did not take in. So a mapping may not give a key twice (a reader
// that looks keys up by their text would keep only one of them), and where a file is read
// as text alone, what YAML means otherwise is refused: a merge key (a key named "<<" to a
// reader of text) and a tag that changes what a node reads as (a !!binary value is no text).
//
//   Result<yaml::Document> doc = yaml::ReadStrictly("a: 1\na: 2\n");
//   // "line 2, column 1: key \"a\" given twice (first at line 1, column 1)"
#ifndef QUORIX_BASE_YAML_STRICT_CHECK_H_
#define QUORIX_BASE_YAML_STRICT_CHECK_H_

#include <string_view>

#include "base/result.h"
#include "base/yaml/document.h"

namespace quorix::yaml {

/// What CheckStrictly refuses beyond what YAML refuses.
struct StrictOptions {
  /// A merge key: a plain `<<` key, or one tagged !!merge. "line %d, column %d:
  /// unsupported merge key \"<<\"" at the key.
  bool refuse_merge_keys = false;
  /// A tag other than !!str on a scalar, !!map on a mapping, !!seq on a sequence and the
  /// non-specific `!`, which leave the node what it is read as. "line %d, column %d:
  /// unsupported tag !!binary" at the tag.
  bool refuse_tags = false;
};

/// Whether no mapping of `doc` has two scalar keys that are one, nor anything `options`
/// refuses. Two keys are one when YAML's core schema makes one value of them (~, null and
/// an empty key; true and True; 1, +1, 0o1 and 0x1; 1e3 and 1000.0) or when they have one
/// text, null apart (a plain 1 and a quoted "1", which a lookup by text finds alike; a
/// quoted "" is no null). "line %d, column %d: key \"k\" given twice (first at line %d,
/// column %d)" at the second key, a null one named `null`; the first fault in the order of
/// the text.
quorix::Status CheckStrictly(const Document& doc, const StrictOptions& options = {});

/// The document of `text`, a stream of at most one document that Document::Parse reads (the
/// default limits), when it passes CheckStrictly. Errors: Document::Parse's, then
/// CheckStrictly's.
quorix::Result<Document> ReadStrictly(std::string_view text, const StrictOptions& options = {});

}  // namespace quorix::yaml

#endif  // QUORIX_BASE_YAML_STRICT_CHECK_H_
