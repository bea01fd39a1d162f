// Checks shared by the clients tests of the API packages: each states the layer's method
// table of a package, and these compare it with the rows of the generated typed clients.
//
//   constexpr ServiceTable kDnsV1[] = {{"ZoneService", "Create (M, O: project), Get, …"}};
//   ExpectTable(kDnsV1, dns::v1::Methods(), "quorix.dns.v1");
//   ExpectPaths(dns::v1::Methods(), "quorix.common.v1");
#ifndef QUORIX_VOSDK_SERVICES_TESTING_CLIENTS_TESTING_H_
#define QUORIX_VOSDK_SERVICES_TESTING_CLIENTS_TESTING_H_

#include <memory>
#include <span>
#include <string_view>

#include "vosdk/conn/address.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/conn/connection.h"
#include "vosdk/internal/iface/iface.h"
#include "vosdk/services/client/method.h"

namespace vosdk::services::clients_testing {

/// One service's client operations as the layer's table gives them, in any order:
/// "Create (M, O: project), Get, List (P: project), Filter, …". The marks are P (parent
/// fill), M (metadata parent fill), R (reset-mask header), O (operation wrap) and A (alpha
/// operation wrap); the kinds after the colon are those the fill accepts, none meaning any.
/// Filter, GetOperation and ListOperations are written by name alone. An operation whose
/// name is not that of the method it calls adds "via" and the method: "ByName (P) via
/// GetByName".
struct ServiceTable {
  const char* service;  ///< short, "ZoneService"
  const char* operations;
};

/// Expects the generated rows of `package` ("quorix.dns.v1") to be those of `table`, and
/// every service of the package to be in the table and no other.
void ExpectTable(std::span<const ServiceTable> table, std::span<const client::Method> rows,
                 std::string_view package);

/// Expects every row to call a method of its own service (the one ExpectTable holds it to:
/// its own name unless its row says "via"), List for Filter, and the operation
/// service of the package `operations` ("quorix.common.v1") for GetOperation and
/// ListOperations.
void ExpectPaths(std::span<const client::Method> rows, std::string_view operations);

/// Expects every row's service to be registered with the endpoint label `label`.
void ExpectEndpointLabel(std::span<const client::Method> rows, std::string_view label);

/// An SDK face that only hands itself down the accessor tree.
class NoSDK : public iface::SDK {
 public:
  quorix::Status Close() override;
  quorix::Result<std::shared_ptr<conn::Connection>> Dial(const conn::CallContext&,
                                                         const conn::Address&) override;
  quorix::Result<conn::Address> Resolve(const conn::CallContext&, const conn::ServiceID&) override;
};

}  // namespace vosdk::services::clients_testing

#endif  // QUORIX_VOSDK_SERVICES_TESTING_CLIENTS_TESTING_H_
