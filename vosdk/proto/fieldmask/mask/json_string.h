// JSON string literals: the quoted form of mask keys that are not plain.
//
// AppendJsonString writes "…" with the quotation mark, the backslash and the control
// characters escaped, and <, > and & as \u003c, \u003e and \u0026, so the text is also
// safe inside HTML; bytes that are not UTF-8 become U+FFFD. UnquoteJsonString reads such
// a literal back, with every JSON escape (surrogate pairs included).
#ifndef QUORIX_VOSDK_PROTO_FIELDMASK_MASK_JSON_STRING_H_
#define QUORIX_VOSDK_PROTO_FIELDMASK_MASK_JSON_STRING_H_

#include <string>
#include <string_view>

#include "base/result.h"

namespace vosdk::fieldmask::mask {

/// Appends `text` to `out` as a JSON string literal, quotation marks included.
void AppendJsonString(std::string& out, std::string_view text);

/// `text` as a JSON string literal.
std::string JsonString(std::string_view text);

/// The text of the JSON string literal `literal`, which must be the whole input apart from
/// JSON whitespace around it. Bytes that are not UTF-8 and lone surrogates decode as U+FFFD.
/// Errors name the offending character ("invalid character 'q' in string escape code").
quorix::Result<std::string> UnquoteJsonString(std::string_view literal);

}  // namespace vosdk::fieldmask::mask

#endif  // QUORIX_VOSDK_PROTO_FIELDMASK_MASK_JSON_STRING_H_
