// What a typed service client adds to a bare stub, decided from the schema.
//
// Every method of a typed client carries marks that say what happens around the call:
//   P  parent-ID autofill: methods named List, GetByName or ListAggregated whose request
//      has a top-level string `parent_id`; fills an empty one from the profile;
//   M  metadata parent-ID autofill: methods whose request has a top-level `metadata` of
//      type quorix.common.v1.ResourceMetadata (updates excepted); fills an empty
//      `metadata.parent_id`;
//   R  reset-mask header: methods named Update and methods with the METHOD_UPDATER
//      behaviour; sends the request's reset mask in X-ResetMask;
//   O  operation wrapping: methods that answer quorix.common.v1.Operation;
//   A  alpha operation wrapping: methods that answer quorix.common.v1alpha1.Operation.
// A method carries at most one of P, M and R, and at most one of O and A. The resource
// kinds a fill accepts come from the `vrid` option of the filled field (`resource` of
// `parent_id`, `parent_resource` of `metadata`); a request's `metadata` without one takes
// the kinds of the service's resource's own `metadata`, since that is the field the fill
// ends up in. No kinds means any kind.
//
// Besides, every method carries request marks: facts about its request that the commands
// built over the method need at start-up, before any descriptor is registered:
//   I  the request has a top-level singular string `id`;
//   D  the request has a top-level `metadata` of type quorix.common.v1.ResourceMetadata
//      (updates included), so it names the resource by `metadata.id`.
//
// The protoc plugin decides the marks of the generated clients with these functions, and
// code that calls a method by its descriptor decides them the same way at run time.
#ifndef QUORIX_VOSDK_SERVICES_SCHEMA_METHOD_MARKS_H_
#define QUORIX_VOSDK_SERVICES_SCHEMA_METHOD_MARKS_H_

#include <google/protobuf/descriptor.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vosdk::services::schema {

/// The marks of one method, as bits.
enum Mark : uint8_t {
  kParentFill = 1 << 0,          ///< P
  kMetadataParentFill = 1 << 1,  ///< M
  kResetMask = 1 << 2,           ///< R
  kOperation = 1 << 3,           ///< O
  kAlphaOperation = 1 << 4,      ///< A
};

/// The request marks of one method, as bits.
enum RequestMark : uint8_t {
  kIdField = 1 << 0,        ///< I
  kMetadataField = 1 << 1,  ///< D
};

/// The full names of the two operation messages and of the resource metadata.
inline constexpr std::string_view kOperationType = "quorix.common.v1.Operation";
inline constexpr std::string_view kAlphaOperationType = "quorix.common.v1alpha1.Operation";
inline constexpr std::string_view kResourceMetadataType = "quorix.common.v1.ResourceMetadata";

/// The marks of a method and the resource kinds its fill accepts.
struct MethodMarks {
  uint8_t marks = 0;               ///< Mark bits
  std::vector<std::string> kinds;  ///< accepted kinds of the P or M fill; empty: any
  uint8_t request_marks = 0;       ///< RequestMark bits

  bool Has(Mark m) const { return (marks & m) != 0; }
  bool Has(RequestMark m) const { return (request_marks & m) != 0; }
};

/// The marks of `method`; see the file comment.
MethodMarks DecideMarks(const google::protobuf::MethodDescriptor& method);

/// The marks as text, in the order P, M, R, O, A joined by ", " ("M, O"); "—" for none.
std::string MarksText(uint8_t marks);

/// The request marks as text, in the order I, D joined by ", " ("I"); "—" for none.
std::string RequestMarksText(uint8_t request_marks);

/// What a service's typed client offers besides its API methods.
struct ServiceShape {
  /// The `List` method that Filter pages through, or null when the service has no paging
  /// List (its request needs `page_token`, its response `next_page_token` and an item field).
  const google::protobuf::MethodDescriptor* filter_list = nullptr;
  /// The repeated message field of the List response whose elements Filter yields.
  const google::protobuf::FieldDescriptor* filter_items = nullptr;
  /// Mark::kOperation or kAlphaOperation when some method answers an operation (v1 wins
  /// when both kinds occur): the client then has GetOperation and ListOperations.
  uint8_t operations = 0;
};

/// The shape of `service`.
ServiceShape DecideShape(const google::protobuf::ServiceDescriptor& service);

/// The message type a service manages: the answer of its Get when that carries resource
/// metadata, else the first answer that does (operations aside); null when none does.
const google::protobuf::Descriptor* ResourceType(
    const google::protobuf::ServiceDescriptor& service);

/// The element field of a paging list response: the repeated message field `items`, else
/// the only repeated message field; null when there is neither.
const google::protobuf::FieldDescriptor* ListItemsField(
    const google::protobuf::Descriptor& response);

}  // namespace vosdk::services::schema

#endif  // QUORIX_VOSDK_SERVICES_SCHEMA_METHOD_MARKS_H_
