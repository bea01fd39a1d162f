// Operations for tests: real vosdk::operations::Operation objects over a scripted
// operation service client, built from text-format messages.
#ifndef QUORIX_CLI_OPERATIONWAIT_TESTING_TEST_OPERATIONS_H_
#define QUORIX_CLI_OPERATIONWAIT_TESTING_TEST_OPERATIONS_H_

#include <google/protobuf/text_format.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "base/result.h"
#include "vosdk/operations/operation.h"

namespace quorix::cli::operationwait::testing {

namespace pb = ::quorix::common::v1;

/// An operation message from its text form (fails the test run when it does not parse).
inline pb::Operation OperationFromText(const std::string& text) {
  pb::Operation op;
  if (!google::protobuf::TextFormat::ParseFromString(text, &op)) std::abort();
  return op;
}

/// Answers Get with the queued results in order (the last one again when the queue runs
/// out) and counts the calls.
class ScriptedOperationService final : public vosdk::operations::OperationServiceClient {
 public:
  void Push(Result<pb::Operation> next) {
    std::lock_guard lock(mu_);
    queue_.push_back(std::move(next));
  }
  void PushText(const std::string& text) { Push(OperationFromText(text)); }
  int calls() const {
    std::lock_guard lock(mu_);
    return calls_;
  }

  Result<pb::Operation> Get(const vosdk::conn::CallContext&, const pb::GetOperationRequest&,
                            const vosdk::conn::CallOptions&) override {
    std::lock_guard lock(mu_);
    ++calls_;
    if (queue_.empty()) return Fail("no scripted answer");
    Result<pb::Operation> next = queue_.front();
    if (queue_.size() > 1) queue_.pop_front();
    return next;
  }
  Result<pb::ListOperationsResponse> List(const vosdk::conn::CallContext&,
                                          const pb::ListOperationsRequest&,
                                          const vosdk::conn::CallOptions&) override {
    return Fail("not scripted");
  }

 private:
  mutable std::mutex mu_;
  std::deque<Result<pb::Operation>> queue_;
  int calls_ = 0;
};

/// An operation made from `text`, polled through `service`.
inline std::shared_ptr<vosdk::operations::Operation> MakeOperation(
    const std::string& text, std::shared_ptr<ScriptedOperationService> service) {
  Result<std::shared_ptr<vosdk::operations::Operation>> op =
      vosdk::operations::New(OperationFromText(text), std::move(service));
  if (!op) std::abort();
  return *op;
}

}  // namespace quorix::cli::operationwait::testing

#endif  // QUORIX_CLI_OPERATIONWAIT_TESTING_TEST_OPERATIONS_H_
