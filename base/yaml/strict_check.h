// The check a YAML file passes before a more lenient reader's tree of it is trusted.
//
// yaml-cpp, which reads the configuration, the credentials cache and the kubeconfig so that
// they can be rewritten, takes texts that YAML refuses: it reads an unterminated quote to the
// end of the file, takes a key given twice (the last wins), reads the first document of
// several. A rewrite of such a tree loses what it did not see. So those files are first read
// with this folder's reader (document.h), which refuses what YAML refuses, and the tree is
// looked at for keys given twice; only a text that passes is read by yaml-cpp.
//
//   Status s = yaml::CheckStrictly("a: 1\na: 2\n");
//   // "line 2, column 1: key \"a\" given twice (first at line 1, column 1)"
//
// yaml-cpp also reads what YAML means otherwise as plain text: a merge key as a key named
// "<<", a tagged scalar as its text (a !!binary value as its base64). A reader of text
// alone asks for those to be refused too (StrictOptions).
#ifndef QUORIX_BASE_YAML_STRICT_CHECK_H_
#define QUORIX_BASE_YAML_STRICT_CHECK_H_

#include <string_view>

#include "base/result.h"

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

/// Whether `text` is a stream of at most one document that Document::Parse reads (the
/// default limits) and in which no mapping has two scalar keys of the same text, written
/// plain or quoted alike (yaml-cpp's readers look keys up by their text), nor anything
/// `options` refuses. Errors: Document::Parse's, and "line %d, column %d: key \"k\" given
/// twice (first at line %d, column %d)" at the second key.
quorix::Status CheckStrictly(std::string_view text, const StrictOptions& options = {});

}  // namespace quorix::yaml

#endif  // QUORIX_BASE_YAML_STRICT_CHECK_H_
