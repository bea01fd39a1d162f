#include "base/yaml/problem.h"

#include <fmt/format.h>

#include "base/quote.h"

namespace quorix::yaml {

std::string ProblemAt(int line, int column, std::string_view problem) {
  return fmt::format("line {}, column {}: {}", line, column, EscapeUnprintable(problem));
}

}  // namespace quorix::yaml
