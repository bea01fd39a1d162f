// How the errors of the YAML reader of quorix, and of the decoders over its tree, read.
//
//   ProblemAt(3, 4, "unknown escape character: \xff")
//       // "line 3, column 4: unknown escape character: \\xff"
//
// A reader's problem may quote the file's own bytes; they are escaped, so that no control
// or invalid byte of the file reaches the terminal through the error.
#ifndef QUORIX_BASE_YAML_PROBLEM_H_
#define QUORIX_BASE_YAML_PROBLEM_H_

#include <string>
#include <string_view>

namespace quorix::yaml {

/// "line <line>, column <column>: <problem>", the problem through EscapeUnprintable.
std::string ProblemAt(int line, int column, std::string_view problem);

}  // namespace quorix::yaml

#endif  // QUORIX_BASE_YAML_PROBLEM_H_
