// Parse: mask text into a Mask.
//
// Syntax: a list of elements separated by ","; an element is terms joined by "."; a term
// is a key, the wildcard "*", or a group "(" list ")" (the empty group "()" included).
// A key is plain (ASCII letters, digits, "_") or a JSON string literal ("a-b", "" for the
// empty key, "*" for the key that is an asterisk). Blanks, tabs and line ends between
// tokens are ignored; the empty text is the empty mask.
//
// Each term acts on a set of nodes: a key or "*" steps to that child of every node, a
// group gives the union of what its elements give from the same set. So a.(b,c) is
// a.b,a.c, and (a,b).c is a.c,b.c.
//
//   Parse("spec.(size_bytes,type),metadata.labels")
//   Parse("a-b")  // unexpected symbol at position 1 near "a⃞-b"
//
// Errors that point at the input are of kind UnmarshalError (unmarshal_error.h), so callers
// can read the position. A text whose mask would hold a path of 1000 keys fails with
// "recursion too deep"; one that expands to more than kMaxParsedNodes nodes fails too
// ("(a,b).(a,b)…" doubles at every step), so no input makes the parser run away.
#ifndef QUORIX_VOSDK_PROTO_FIELDMASK_MASK_PARSE_H_
#define QUORIX_VOSDK_PROTO_FIELDMASK_MASK_PARSE_H_

#include <cstddef>
#include <string_view>

#include "base/result.h"
#include "vosdk/proto/fieldmask/mask/mask.h"

namespace vosdk::fieldmask::mask {

/// The most nodes that a parsed mask may have.
inline constexpr size_t kMaxParsedNodes = 100000;

/// The mask of `text`; see the file comment.
quorix::Result<Mask> Parse(std::string_view text);

}  // namespace vosdk::fieldmask::mask

#endif  // QUORIX_VOSDK_PROTO_FIELDMASK_MASK_PARSE_H_
