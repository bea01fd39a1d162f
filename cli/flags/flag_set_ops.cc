#include "cli/flags/flag_set_ops.h"

#include <algorithm>

namespace quorix::cli::flags {

bool HasChanged(const FlagSet& fs) {
  const auto flags = fs.Ordered();
  return std::any_of(flags.begin(), flags.end(), [](const Flag* f) { return f->Changed(); });
}

bool ExactlyOneFlagChanged(std::span<const std::string_view> names, const FlagSet& fs) {
  int changed = 0;
  for (std::string_view name : names) {
    if (fs.Changed(name)) ++changed;
  }
  return changed == 1;
}

bool ExactlyOneFlagChanged(std::initializer_list<std::string_view> names, const FlagSet& fs) {
  return ExactlyOneFlagChanged(std::span<const std::string_view>(names.begin(), names.size()), fs);
}

void SetAnnotationToAllFlags(FlagSet& fs, std::string_view key,
                             const std::vector<std::string>& values) {
  // One list for all: the flags of a generated request share it.
  const auto shared = std::make_shared<const std::vector<std::string>>(values);
  for (Flag* f : fs.Ordered()) f->SetAnnotationShared(key, shared);
}

}  // namespace quorix::cli::flags
