// Detail: one decoded service-error detail of a failed call.
//
// The platform attaches quorix.common.v1.ServiceError messages to the status of a failed
// call. Each becomes a Detail of the kind selected by its `details` member, with typed
// access to that member and a one-detail text (String) that the service error's text shows.
//
//   for (const auto& d : err.As<serviceerror::Error>()->details) {
//     if (const auto* bad = dynamic_cast<const BadRequest*>(d.get())) ... bad->Violations()
//   }
#ifndef QUORIX_VOSDK_SERVICEERROR_DETAIL_H_
#define QUORIX_VOSDK_SERVICEERROR_DETAIL_H_

#include <memory>
#include <string>

#include "base/result.h"
#include "quorix/common/v1/error.pb.h"

namespace google::protobuf {
class Any;
}  // namespace google::protobuf

namespace vosdk::serviceerror {

namespace pb = ::quorix::common::v1;

/// One service-error detail; the base of the 14 kinds below.
class Detail {
 public:
  explicit Detail(pb::ServiceError proto) : proto_(std::move(proto)) {}
  virtual ~Detail() = default;

  /// The `code` of the ServiceError.
  const std::string& Code() const { return proto_.code(); }
  /// The ServiceError the detail was decoded from.
  const pb::ServiceError& Proto() const { return proto_; }
  /// Its `retry_type`.
  pb::ServiceError::RetryType RetryType() const { return proto_.retry_type(); }
  /// Its `service`.
  const std::string& Service() const { return proto_.service(); }
  /// The text of this one detail.
  virtual std::string String() const = 0;

 protected:
  pb::ServiceError proto_;
};

/// `bad_request`: invalid fields of the request.
class BadRequest : public Detail {
 public:
  using Detail::Detail;
  const google::protobuf::RepeatedPtrField<pb::BadRequest::Violation>& Violations() const {
    return proto_.bad_request().violations();
  }
  std::string String() const override;
};

/// `bad_resource_state`: the resource is in a state that does not allow the request.
class BadResourceState : public Detail {
 public:
  using Detail::Detail;
  const std::string& ResourceID() const { return proto_.bad_resource_state().resource_id(); }
  const std::string& Message() const { return proto_.bad_resource_state().message(); }
  std::string String() const override;
};

/// `resource_not_found`.
class ResourceNotFound : public Detail {
 public:
  using Detail::Detail;
  const std::string& ResourceID() const { return proto_.resource_not_found().resource_id(); }
  std::string String() const override;
};

/// `resource_already_exists`.
class ResourceAlreadyExists : public Detail {
 public:
  using Detail::Detail;
  const std::string& ResourceID() const { return proto_.resource_already_exists().resource_id(); }
  std::string String() const override;
};

/// `out_of_range`: a requested value above a limit.
class OutOfRange : public Detail {
 public:
  using Detail::Detail;
  const std::string& Requested() const { return proto_.out_of_range().requested(); }
  const std::string& Limit() const { return proto_.out_of_range().limit(); }
  std::string String() const override;
};

/// `permission_denied`.
class PermissionDenied : public Detail {
 public:
  using Detail::Detail;
  const std::string& ResourceID() const { return proto_.permission_denied().resource_id(); }
  std::string String() const override;
};

/// `resource_conflict`.
class ResourceConflict : public Detail {
 public:
  using Detail::Detail;
  const std::string& ResourceID() const { return proto_.resource_conflict().resource_id(); }
  const std::string& Message() const { return proto_.resource_conflict().message(); }
  std::string String() const override;
};

/// `operation_aborted`: an operation was aborted by a newer one.
class OperationAborted : public Detail {
 public:
  using Detail::Detail;
  const std::string& ResourceID() const { return proto_.operation_aborted().resource_id(); }
  const std::string& AbortedOperationID() const {
    return proto_.operation_aborted().operation_id();
  }
  const std::string& NewOperationID() const {
    return proto_.operation_aborted().aborted_by_operation_id();
  }
  std::string String() const override;
};

/// `operation_conflict`: another operation runs on the resource.
class OperationConflict : public Detail {
 public:
  using Detail::Detail;
  const std::string& ResourceID() const { return proto_.operation_conflict().resource_id(); }
  const std::string& ConflictingOperationID() const {
    return proto_.operation_conflict().conflicting_operation_id();
  }
  std::string String() const override;
};

/// `too_many_requests`.
class TooManyRequests : public Detail {
 public:
  using Detail::Detail;
  const std::string& Violation() const { return proto_.too_many_requests().violation(); }
  std::string String() const override;
};

/// `quota_failure`.
class QuotaFailure : public Detail {
 public:
  using Detail::Detail;
  const google::protobuf::RepeatedPtrField<pb::QuotaFailure::Violation>& Violations() const {
    return proto_.quota_failure().violations();
  }
  std::string String() const override;
};

/// `not_enough_resources`.
class NotEnoughResources : public Detail {
 public:
  using Detail::Detail;
  const google::protobuf::RepeatedPtrField<pb::NotEnoughResources::Violation>& Violations() const {
    return proto_.not_enough_resources().violations();
  }
  std::string String() const override;
};

/// `internal_error`.
class Internal : public Detail {
 public:
  using Detail::Detail;
  const std::string& RequestID() const { return proto_.internal_error().request_id(); }
  const std::string& TraceID() const { return proto_.internal_error().trace_id(); }
  std::string String() const override;
};

/// A ServiceError with no `details` member set.
class Unknown : public Detail {
 public:
  using Detail::Detail;
  bool IsUnknown() const { return true; }
  std::string String() const override;
};

/// The Detail of `proto`, of the kind its `details` member selects (Unknown when none).
std::shared_ptr<const Detail> NewDetail(pb::ServiceError proto);

/// The Detail packed in `any`; the unpacking error when `any` holds another type or
/// bytes that do not decode. Unknown fields are dropped.
quorix::Result<std::shared_ptr<const Detail>> NewDetailFromAny(const google::protobuf::Any& any);

}  // namespace vosdk::serviceerror

#endif  // QUORIX_VOSDK_SERVICEERROR_DETAIL_H_
