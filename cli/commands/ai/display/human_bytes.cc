#include "cli/commands/ai/display/human_bytes.h"

#include <fmt/format.h>

namespace quorix::cli::ai {

std::string HumanBytes(int64_t bytes) {
  if (bytes < 1024) return fmt::format("{} B", bytes);
  struct Unit {
    int shift;
    const char* name;
  };
  static constexpr Unit kUnits[] = {{10, "KiB"}, {20, "MiB"}, {30, "GiB"}, {40, "TiB"}};
  Unit unit = kUnits[3];
  for (const Unit& u : kUnits) {
    if (bytes < (int64_t{1} << (u.shift + 10))) {
      unit = u;
      break;
    }
  }
  const int64_t whole = bytes >> unit.shift;
  const int64_t tenth = ((bytes & ((int64_t{1} << unit.shift) - 1)) * 10) >> unit.shift;
  if (tenth == 0) return fmt::format("{} {}", whole, unit.name);
  return fmt::format("{}.{} {}", whole, tenth, unit.name);
}

}  // namespace quorix::cli::ai
