#include "cli/output/jsonpath/number.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "cli/output/jsontext/json_text.h"

namespace quorix::cli::io::jsonpath {

std::string FormatNumber(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(value));
    return std::string(buf, r.ptr);
  }
  std::string out;
  jsontext::AppendFloat(out, value);
  return out;
}

}  // namespace quorix::cli::io::jsonpath
