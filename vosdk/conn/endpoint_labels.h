// The endpoint-label table: which host label serves an API service.
//
// The convention resolver turns a service ID into "<label>.{domain}". The label of a
// service is the `api_service_name` of its schema, registered here during start-up by the
// typed client packages, before any resolution; a service without an entry gets the second
// part of its name ("compute" for quorix.compute.v1.DiskService).
//
//   static constexpr EndpointLabel kLabels[] = {
//       {"quorix.iam.v1.TokenExchangeService", "tokens.iam"}, ...};
//   RegisterEndpointLabels(kLabels);
#ifndef QUORIX_VOSDK_CONN_ENDPOINT_LABELS_H_
#define QUORIX_VOSDK_CONN_ENDPOINT_LABELS_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vosdk::conn {

/// One entry of the table.
struct EndpointLabel {
  std::string_view service;  ///< full service name
  std::string_view label;    ///< host label, such as "cpl.iam"
};

/// Records the label of one service (copied); a later entry for a service replaces it.
void RegisterEndpointLabel(std::string_view service, std::string_view label);

/// Records a whole table without copying it: `table` must live as long as the process
/// (a static array). Entries registered later win over earlier ones.
void RegisterEndpointLabels(std::span<const EndpointLabel> table);

/// The label registered for `service`, if any.
std::optional<std::string> EndpointLabelOf(std::string_view service);

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_ENDPOINT_LABELS_H_
