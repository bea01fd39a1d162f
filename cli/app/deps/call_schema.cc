#include "cli/app/deps/call_schema.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "proto/descriptors.h"

namespace quorix::cli {

namespace {

// `services` and the names every call may look up once its threads run.
std::vector<std::string_view> CallSchemaNames(std::span<const std::string_view> services) {
  // The names every call may look up once its threads run.
  constexpr std::string_view kEveryCall[] = {
      // An error's details and the status they come in.
      "google.rpc.Status",
      "quorix.common.v1.ServiceError",
      "quorix.common.error.v1alpha1.ServiceError",
      // What an operation method answers, and the services that poll it.
      "quorix.common.v1.OperationService",
      "quorix.common.v1alpha1.OperationService",
      // A token renewed while the call runs.
      "quorix.iam.v1.TokenExchangeService",
  };
  std::vector<std::string_view> names(services.begin(), services.end());
  names.insert(names.end(), std::begin(kEveryCall), std::end(kEveryCall));
  return names;
}

}  // namespace

void RegisterCallSchema(std::span<const std::string_view> services) {
  quorix::proto::RegisterRunSchema(CallSchemaNames(services));
}

void DeferAnnotatedCalls(std::string_view annotation) {
  std::vector<std::string_view> services;
  for (size_t at = 0; at < annotation.size();) {
    const size_t end = std::min(annotation.find(' ', at), annotation.size());
    if (end > at) services.push_back(annotation.substr(at, end - at));
    at = end + 1;
  }
  if (!services.empty()) quorix::proto::DeferRunSchema(CallSchemaNames(services));
}

}  // namespace quorix::cli
