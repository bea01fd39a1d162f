#include "cli/engine/flavour.h"

namespace quorix::cli::engine {

Flavour OperationFlavourOf(const PackageProfile& profile, std::string_view method_name,
                           bool updater) {
  if (profile.operation_result == OperationResult::kOperation) return Flavour::kDelete;
  if (method_name == "Create") return Flavour::kCreate;
  if (method_name == "Update" || updater) return Flavour::kUpdate;
  if (method_name == "Delete") return Flavour::kDelete;
  switch (profile.operation_result) {
    case OperationResult::kResourceOfCreateAndUpdate:
    case OperationResult::kOperation:
      return Flavour::kDelete;
    case OperationResult::kResourceUnlessDelete:
      break;
  }
  return Flavour::kOperation;
}

}  // namespace quorix::cli::engine
