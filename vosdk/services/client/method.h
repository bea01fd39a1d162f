// Method: what a generated typed client tells the runtime about one of its methods.
//
// The generated code keeps one constant table of these per package; every client method
// hands its row to the runtime (invoke.h), which does what the marks say around the call.
#ifndef QUORIX_VOSDK_SERVICES_CLIENT_METHOD_H_
#define QUORIX_VOSDK_SERVICES_CLIENT_METHOD_H_

#include <cstdint>
#include <span>
#include <string_view>

#include "vosdk/services/schema/method_marks.h"

namespace vosdk::services::client {

using schema::kAlphaOperation;
using schema::kIdField;
using schema::kMetadataField;
using schema::kMetadataParentFill;
using schema::kOperation;
using schema::kParentFill;
using schema::kResetMask;

/// One method of a typed client.
struct Method {
  std::string_view service;  ///< the service ID, "quorix.iam.v1.AccessKeyService"
  std::string_view name;     ///< the client's name of the operation ("Create", "Filter")
  std::string_view path;     ///< the method path, "/quorix.iam.v1.AccessKeyService/Create"
  uint8_t marks = 0;         ///< schema::Mark bits
  /// The resource kinds the P or M fill accepts; empty accepts every kind.
  std::span<const std::string_view> kinds;
  uint8_t request_marks = 0;  ///< schema::RequestMark bits

  bool Has(schema::Mark m) const { return (marks & m) != 0; }
  bool Has(schema::RequestMark m) const { return (request_marks & m) != 0; }
};

}  // namespace vosdk::services::client

#endif  // QUORIX_VOSDK_SERVICES_CLIENT_METHOD_H_
