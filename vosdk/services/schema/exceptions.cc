// The exceptions to the rules by which typed clients follow from the schema. Everything
// not listed here is decided from the .proto files (see method_marks.h and naming.h); a
// new API package needs an entry only for a name that capitalisation cannot spell.
#include "vosdk/services/schema/exceptions.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace vosdk::services::schema {
namespace {

using Pair = std::pair<std::string_view, std::string_view>;

// Accessor names of groups and sub-groups that are abbreviations or brand spellings.
constexpr Pair kAccessorNames[] = {
    {"de8v", "DE8V"}, {"dns", "DNS"},     {"iam", "IAM"},
    {"ik8s", "IK8S"}, {"kms", "KMS"},     {"mlflow", "MLFlow"},
    {"msp", "MSP"},   {"mysql", "MySQL"}, {"postgresql", "PostgreSQL"},
    {"vpc", "VPC"},
};

// Packages outside the accessor tree (each with the packages below it): the common
// messages and their operation services, reached through the operation wrappers; and
// two platform APIs whose files the client carries without making any call to them.
constexpr std::string_view kPackagesOutsideTree[] = {"quorix.common", "quorix.gantrix.planner",
                                                     "quorix.pds"};

// The agent-manager package names itself quorix.logging.agentmanager.v1, but its files
// sit in quorix/logging/v1/agentmanager, and the SDK reaches it from logging v1.
constexpr std::pair<std::string_view, TreePlace> kTreePlaces[] = {
    {"quorix.logging.agentmanager.v1", {"quorix.logging.v1", "AgentManager"}},
};

// The example API renames a client interface and most of its instance methods, and keeps
// one schema method out of the client altogether.
constexpr Pair kInterfaceNames[] = {
    {"quorix.example.compute.v1alpha1.CLIDisabledService", "ThisServiceIsRenamed"},
};
constexpr Pair kMethodNames[] = {
    {"quorix.example.compute.v1alpha1.InstanceService.Create", "CreateInstance"},
    {"quorix.example.compute.v1alpha1.InstanceService.Delete", "DeleteInstance"},
    {"quorix.example.compute.v1alpha1.InstanceService.Get", "GetInstance"},
    {"quorix.example.compute.v1alpha1.InstanceService.GetByInstanceName", "ByInstanceName"},
    {"quorix.example.compute.v1alpha1.InstanceService.GetByName", "ByName"},
    {"quorix.example.compute.v1alpha1.InstanceService.GetSecret", "InstanceSecret"},
    {"quorix.example.compute.v1alpha1.InstanceService.Update", "UpdateInstance"},
};
constexpr std::string_view kOmittedMethods[] = {
    "quorix.example.compute.v1alpha1.InstanceService.NotInCLI",
};

// The token sources of the authentication layer hold the token-exchange client through an
// interface of their own, which sits below the typed clients.
constexpr std::pair<std::string_view, ClientContract> kContracts[] = {
    {"quorix.iam.v1.TokenExchangeService",
     {"::vosdk::auth::TokenExchangeServiceClient", "vosdk/auth/token_exchange_client.h"}},
};

template <size_t N>
std::optional<std::string_view> Lookup(const Pair (&table)[N], std::string_view key) {
  for (const Pair& p : table) {
    if (p.first == key) return p.second;
  }
  return std::nullopt;
}

template <size_t N>
bool Contains(const std::string_view (&table)[N], std::string_view key) {
  return std::find(std::begin(table), std::end(table), key) != std::end(table);
}

}  // namespace

std::optional<std::string_view> AccessorNameException(std::string_view segment) {
  return Lookup(kAccessorNames, segment);
}

bool IsPackageOutsideTree(std::string_view package) {
  for (std::string_view prefix : kPackagesOutsideTree) {
    if (package == prefix || (package.starts_with(prefix) && package.size() > prefix.size() &&
                              package[prefix.size()] == '.')) {
      return true;
    }
  }
  return false;
}

std::optional<TreePlace> TreePlaceException(std::string_view package) {
  for (const auto& [moved, place] : kTreePlaces) {
    if (moved == package) return place;
  }
  return std::nullopt;
}

std::optional<std::string_view> InterfaceNameException(std::string_view service_full_name) {
  return Lookup(kInterfaceNames, service_full_name);
}

std::optional<std::string_view> MethodNameException(std::string_view method_full_name) {
  return Lookup(kMethodNames, method_full_name);
}

bool IsOmittedMethod(std::string_view method_full_name) {
  return Contains(kOmittedMethods, method_full_name);
}

std::optional<ClientContract> ClientContractOf(std::string_view service_full_name) {
  for (const auto& [service, contract] : kContracts) {
    if (service == service_full_name) return contract;
  }
  return std::nullopt;
}

}  // namespace vosdk::services::schema
