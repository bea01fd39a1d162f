#include "base/yaml/problem.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/quote.h"
#include "base/text_position.h"
#include "base/utf8.h"

namespace quorix::yaml {

std::string ProblemAt(int line, int column, std::string_view problem) {
  return fmt::format("line {}, column {}: {}", line, column, EscapeUnprintable(problem));
}

std::string YamlCppProblem(std::string_view text, int mark, std::string_view problem) {
  // yaml-cpp reads a NUL as the backslash of an escape and names what follows it ("unknown
  // escape character: m"), or skips it and stops somewhere after: the error is the NUL's,
  // worded and placed as the program's own reader refuses it.
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
    const TextPosition at = TextPositionAt(text, nul);
    return ProblemAt(at.line, at.column,
                     std::string("control characters are not allowed: ") + '\0');
  }
  if (mark < 0) return EscapeUnprintable(problem);
  size_t offset = std::min(static_cast<size_t>(mark), text.size());
  if (problem.starts_with("unknown escape character") && offset > 0) {
    offset -= DecodeLastUtf8(text, offset).size;
  }
  const TextPosition at = TextPositionAt(text, offset);
  return ProblemAt(at.line, at.column, problem);
}

}  // namespace quorix::yaml
