// The fake platform's memory: resources by type and the operations it started.
//
// Resources are any messages of the schema, grouped by full type name and kept in the
// order they were put; a resource is known by its ID (`metadata.id`, else a top-level
// `id`). Operations are quorix.common.v1.Operation or quorix.common.v1alpha1.Operation
// messages that finish after a number of polls.
//
// Not thread-safe: the server serialises every access under its own lock.
#ifndef QUORIX_TESTS_FAKEPLATFORM_RESOURCE_STORE_H_
#define QUORIX_TESTS_FAKEPLATFORM_RESOURCE_STORE_H_

#include <google/protobuf/any.pb.h>
#include <google/protobuf/message.h>
#include <grpcpp/support/status_code_enum.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::fakeplatform {

/// The ID of a resource message: `metadata.id`, else a top-level string `id`; empty when
/// it has neither.
std::string ResourceID(const google::protobuf::Message& resource);

/// The parent of a resource message: `metadata.parent_id`, empty when it has none.
std::string ParentID(const google::protobuf::Message& resource);

/// The name of a resource message: `metadata.name`, empty when it has none.
std::string ResourceName(const google::protobuf::Message& resource);

/// How an operation ends.
struct OperationOutcome {
  grpc::StatusCode code = grpc::StatusCode::OK;
  std::string message;
  std::vector<google::protobuf::Any> details;  ///< packed into the status details
};

/// See the file comment.
class ResourceStore {
 public:
  /// Stores a copy of `resource`, replacing one of the same type and ID.
  void Put(const google::protobuf::Message& resource);
  /// The resource of `type` with `id`, or null.
  const google::protobuf::Message* Find(std::string_view type, std::string_view id) const;
  /// The stored resource of `type` with `id` to change in place, or null.
  google::protobuf::Message* FindMutable(std::string_view type, std::string_view id);
  /// Removes a resource; whether there was one.
  bool Remove(std::string_view type, std::string_view id);
  /// Every resource of `type`, in the order put.
  std::vector<const google::protobuf::Message*> All(std::string_view type) const;

  /// A new resource ID of `type` ("project" for quorix.iam.v2.Project): the lower-cased
  /// type name, a routing code and a counter, a well-formed resource ID.
  std::string NewID(const google::protobuf::Descriptor& type);

  /// Records a new operation that is done after `polls` reads (at once for 0).
  void AddOperation(std::unique_ptr<google::protobuf::Message> operation, int polls,
                    OperationOutcome outcome);
  /// One read of operation `id`: counts the poll, finishes the operation when its polls
  /// are used up, and returns it (null when unknown).
  const google::protobuf::Message* PollOperation(std::string_view id);
  /// Operation `id` as it is, without counting a poll (null when unknown).
  const google::protobuf::Message* FindOperation(std::string_view id) const;
  /// The operations of a resource, in the order started; every one for an empty ID.
  std::vector<const google::protobuf::Message*> Operations(std::string_view resource_id) const;

 private:
  struct Entry {
    std::string id;
    std::unique_ptr<google::protobuf::Message> message;
  };
  struct OperationState {
    std::unique_ptr<google::protobuf::Message> message;
    int polls_left = 0;
    OperationOutcome outcome;
  };

  // Sets status and finished_at.
  static void Finish(OperationState& op);

  std::map<std::string, std::vector<Entry>, std::less<>> resources_;  // by type
  std::vector<OperationState> operations_;
  uint64_t next_id_ = 1;
};

}  // namespace quorix::fakeplatform

#endif  // QUORIX_TESTS_FAKEPLATFORM_RESOURCE_STORE_H_
