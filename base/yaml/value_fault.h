// Where the fault of a scalar's value stands in the text it was read from, for the readers
// that refuse a value the document holds (a NUL that an escape writes, a byte that is not
// UTF-8): their messages point at the fault itself, not at the start of the scalar, which
// may be lines above it (a block scalar) or far to its left.
//
//   // text: "a: x\"y\\0\"\n" (a double-quoted value whose escape writes a NUL)
//   ValueFaultAt(text, *doc->root()->items[1])   // {.line = 1, .column = 8}, at the "\0"
#ifndef QUORIX_BASE_YAML_VALUE_FAULT_H_
#define QUORIX_BASE_YAML_VALUE_FAULT_H_

#include <string_view>

#include "base/text_position.h"
#include "base/yaml/document.h"

namespace quorix::yaml {

/// Where the fault TextFault finds first in `scalar`'s value stands in `text`, the text the
/// scalar was read from (as it is, or through InvalidBytesAsStandIns): for a NUL the escape
/// that writes the first one; else the first byte of the scalar's text that is not UTF-8
/// (or the stand-in of one). The scalar's own place when its text holds neither.
TextPosition ValueFaultAt(std::string_view text, const Node& scalar);

}  // namespace quorix::yaml

#endif  // QUORIX_BASE_YAML_VALUE_FAULT_H_
