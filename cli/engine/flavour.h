// The flavours of method commands (how a method command runs: see method_command.h), and
// the flavour of an operation method, which the v1 and the alpha operations share.
#ifndef QUORIX_CLI_ENGINE_FLAVOUR_H_
#define QUORIX_CLI_ENGINE_FLAVOUR_H_

#include <string_view>

#include "cli/engine/package_profile.h"

namespace quorix::cli::engine {

/// The flavours of method commands; see the file comment.
enum class Flavour {
  kRead,
  kList,
  kCreate,
  kDelete,
  kUpdate,
  kOperation,
};

/// The flavour of an operation method (marked O or A) of that name, as the profile's
/// `operation_result` says: kCreate for Create, kUpdate for Update and for the other
/// methods the schema marks as updaters (`updater`: mark R, METHOD_UPDATER), kDelete for
/// Delete, kOperation for the others; every one kDelete under kOperation, and every one
/// but Create and the updaters under kResourceOfCreateAndUpdate.
Flavour OperationFlavourOf(const PackageProfile& profile, std::string_view method_name,
                           bool updater = false);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_FLAVOUR_H_
