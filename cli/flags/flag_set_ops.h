// Operations on whole flag sets that the generated commands use.
#ifndef QUORIX_CLI_FLAGS_FLAG_SET_OPS_H_
#define QUORIX_CLI_FLAGS_FLAG_SET_OPS_H_

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/flags/flag_set.h"

namespace quorix::cli::flags {

/// Whether at least one flag of the set was set (on the command line or through Set).
bool HasChanged(const FlagSet& fs);

/// Whether exactly one of the named flags was set; a name the set lacks counts as unset.
bool ExactlyOneFlagChanged(std::span<const std::string_view> names, const FlagSet& fs);
bool ExactlyOneFlagChanged(std::initializer_list<std::string_view> names, const FlagSet& fs);

/// Sets annotation `key` to `values` on every flag of the set, replacing earlier values.
void SetAnnotationToAllFlags(FlagSet& fs, std::string_view key,
                             const std::vector<std::string>& values);

}  // namespace quorix::cli::flags

#endif  // QUORIX_CLI_FLAGS_FLAG_SET_OPS_H_
