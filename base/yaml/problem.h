// How the errors of every YAML reader of quorix read: this folder's reader and the
// yaml-cpp readers of the configuration, the token cache and kubeconfig.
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

/// ProblemAt for an error of yaml-cpp about `text`, whose mark is at byte `offset`: the
/// line and the column (in characters) of that byte, or, for an unknown escape, which
/// yaml-cpp marks just after the character it names, of that character. A mark of no
/// place (a negative offset) gives the escaped problem alone. A text that holds a NUL,
/// which yaml-cpp misreads, gets the error of its first NUL instead, as document.h's
/// reader words it: "control characters are not allowed: \x00".
std::string YamlCppProblem(std::string_view text, int offset, std::string_view problem);

}  // namespace quorix::yaml

#endif  // QUORIX_BASE_YAML_PROBLEM_H_
