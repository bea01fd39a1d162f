// Whether a text can be passed on whole: as a file path, a header value or a string of a
// request. A NUL byte cannot (the C interfaces below every open and every header stop at
// it, so the rest of the text would be dropped in silence), nor bytes that are not UTF-8
// (the API's strings and the program's own files are UTF-8). Every reader of outside text
// that hands it on (the configuration file, the command line, the environment, request
// documents, token and credentials files) asks this one check before using the text.
//
//   TextFault("a\0b")                      // "holds a NUL byte"
//   TextFault("\xff")                      // "is not valid UTF-8"
//   CheckText("parent-id", value)          // "parent-id: the value holds a NUL byte"
//   CheckDocumentUtf8("a: 1\nb: \xff")      // "line 2, column 4: a byte that is not UTF-8: \xff"
#ifndef QUORIX_BASE_TEXT_FAULT_H_
#define QUORIX_BASE_TEXT_FAULT_H_

#include <string_view>

#include "base/result.h"

namespace quorix {

/// What keeps `text` from being passed on: "holds a NUL byte" (found first) or "is not
/// valid UTF-8"; empty when nothing does. The words follow "the value" in an error.
std::string_view TextFault(std::string_view text);

/// Ok when `text` can be passed on; else "<where>: the value <fault>". The error never
/// holds the text itself, which may be a secret and cannot be printed as it is.
Status CheckText(std::string_view where, std::string_view text);

/// Ok when all of `text`, a whole document, is UTF-8; else "line L, column C: a byte that
/// is not UTF-8: \xNN", pointing at the first such byte: for a reader whose own error
/// would name no place, or show the byte as it is.
Status CheckDocumentUtf8(std::string_view text);

}  // namespace quorix

#endif  // QUORIX_BASE_TEXT_FAULT_H_
