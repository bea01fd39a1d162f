#include "vosdk/serviceerror/detail.h"

#include <fmt/format.h>
#include <google/protobuf/any.pb.h>

#include "base/text.h"

namespace vosdk::serviceerror {
namespace {

template <typename Violations, typename Line>
std::string Lines(const Violations& violations, Line line) {
  std::string out;
  for (int i = 0; i < violations.size(); ++i) {
    if (i > 0) out += '\n';
    out += line(violations.Get(i));
  }
  return out;
}

}  // namespace

std::string BadRequest::String() const {
  return fmt::format("Bad Request {}: service {}, violations:\n{}", Code(), Service(),
                     Lines(Violations(), [](const pb::BadRequest::Violation& v) {
                       return fmt::format("  {}: {}", v.field(), v.message());
                     }));
}

std::string BadResourceState::String() const {
  return fmt::format("Bad resource state {}:\n  service {}:\n  resource ID: {}\n  message: {}",
                     Code(), Service(), ResourceID(), Message());
}

std::string ResourceNotFound::String() const {
  return fmt::format("Resource not found {}: service {}, resource ID: {}", Code(), Service(),
                     ResourceID());
}

std::string ResourceAlreadyExists::String() const {
  return fmt::format("Resource already exists {}: service {}, resource ID: {}", Code(), Service(),
                     ResourceID());
}

std::string OutOfRange::String() const {
  return fmt::format("Out of range {}: service {}, requested: {}, limit: {}", Code(), Service(),
                     Requested(), Limit());
}

std::string PermissionDenied::String() const {
  return fmt::format("Permission denied {}: service {}, resource ID: {}", Code(), Service(),
                     ResourceID());
}

std::string ResourceConflict::String() const {
  return fmt::format("Resource conflict {}: service {}, resource ID {}: {}", Code(), Service(),
                     ResourceID(), Message());
}

std::string OperationAborted::String() const {
  return fmt::format(
      "Operation aborted {}: service {}, resource: {}, aborted operation ID: {}, new operation "
      "ID: {}",
      Code(), Service(), ResourceID(), AbortedOperationID(), NewOperationID());
}

std::string OperationConflict::String() const {
  return fmt::format(
      "Operation conflict {}: service {}, resource: {}, conflicting operation ID: {}", Code(),
      Service(), ResourceID(), ConflictingOperationID());
}

std::string TooManyRequests::String() const {
  return fmt::format("Too many requests {}: service {}: {}", Code(), Service(), Violation());
}

std::string QuotaFailure::String() const {
  return fmt::format("Quota failure {}: service {}, violations:\n{}", Code(), Service(),
                     Lines(Violations(), [](const pb::QuotaFailure::Violation& v) {
                       return fmt::format("  {} (limit {}, requested {}): {}", v.quota(), v.limit(),
                                          v.requested(), v.message());
                     }));
}

std::string NotEnoughResources::String() const {
  return fmt::format("Not enough resources {}: service {}, violations:\n{}", Code(), Service(),
                     Lines(Violations(), [](const pb::NotEnoughResources::Violation& v) {
                       return fmt::format("  {} (requested {}): {}", v.resource_type(),
                                          v.requested(), v.message());
                     }));
}

std::string Internal::String() const {
  return fmt::format("Internal error {}: service {}, request ID: {}, trace ID: {}", Code(),
                     Service(), RequestID(), TraceID());
}

std::string Unknown::String() const {
  return fmt::format("Service {} error {}", Service(), Code());
}

std::shared_ptr<const Detail> NewDetail(pb::ServiceError proto) {
  using C = pb::ServiceError::DetailsCase;
  switch (proto.details_case()) {
    case C::kBadRequest:
      return std::make_shared<const BadRequest>(std::move(proto));
    case C::kBadResourceState:
      return std::make_shared<const BadResourceState>(std::move(proto));
    case C::kResourceNotFound:
      return std::make_shared<const ResourceNotFound>(std::move(proto));
    case C::kResourceAlreadyExists:
      return std::make_shared<const ResourceAlreadyExists>(std::move(proto));
    case C::kOutOfRange:
      return std::make_shared<const OutOfRange>(std::move(proto));
    case C::kPermissionDenied:
      return std::make_shared<const PermissionDenied>(std::move(proto));
    case C::kResourceConflict:
      return std::make_shared<const ResourceConflict>(std::move(proto));
    case C::kOperationAborted:
      return std::make_shared<const OperationAborted>(std::move(proto));
    case C::kOperationConflict:
      return std::make_shared<const OperationConflict>(std::move(proto));
    case C::kTooManyRequests:
      return std::make_shared<const TooManyRequests>(std::move(proto));
    case C::kQuotaFailure:
      return std::make_shared<const QuotaFailure>(std::move(proto));
    case C::kNotEnoughResources:
      return std::make_shared<const NotEnoughResources>(std::move(proto));
    case C::kInternalError:
      return std::make_shared<const Internal>(std::move(proto));
    case C::DETAILS_NOT_SET:
      break;
  }
  return std::make_shared<const Unknown>(std::move(proto));
}

quorix::Result<std::shared_ptr<const Detail>> NewDetailFromAny(const google::protobuf::Any& any) {
  pb::ServiceError proto;
  if (!any.Is<pb::ServiceError>()) {
    return quorix::Fail(fmt::format("mismatched message type: got {}, want {}",
                                    quorix::Quote(any.type_url()),
                                    quorix::Quote(pb::ServiceError::descriptor()->full_name())));
  }
  if (!any.UnpackTo(&proto)) {
    return quorix::Fail("cannot decode quorix.common.v1.ServiceError: invalid wire-format data");
  }
  proto.DiscardUnknownFields();
  return NewDetail(std::move(proto));
}

}  // namespace vosdk::serviceerror
