// What every operation wrapper does alike, whatever API version its message is of: the
// snapshot of the operation current now (the message and what was unpacked from it, swapped
// whole by each poll, so that every accessor reads one consistent state) and one poll; the
// wait loop with its options is wait_options.h's.
//
//   PolledState<Snapshot> state(*UnpackSnapshot<Snapshot>(std::move(message)));
//   PollOnce<pb::GetOperationRequest>(state, *client, ctx, options);
//   WaitWithOptions(ctx, options, done, poll);
//
// The wrappers differ in their messages and the fields they unpack, which are this
// header's template arguments; the wait options (wait_options.h) are the same for all.
#ifndef QUORIX_VOSDK_OPERATIONS_POLLED_H_
#define QUORIX_VOSDK_OPERATIONS_POLLED_H_

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "base/result.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/conn/call_option.h"
#include "vosdk/operations/support.h"
#include "vosdk/operations/wait_options.h"

namespace vosdk::operations {

/// The snapshot current now, read and replaced under a reader-writer lock.
template <typename Snapshot>
class PolledState {
 public:
  explicit PolledState(std::shared_ptr<const Snapshot> snap) : snap_(std::move(snap)) {}

  std::shared_ptr<const Snapshot> Current() const {
    std::shared_lock lock(mu_);
    return snap_;
  }
  void Replace(std::shared_ptr<const Snapshot> next) {
    std::unique_lock lock(mu_);
    snap_ = std::move(next);
  }

 private:
  mutable std::shared_mutex mu_;
  std::shared_ptr<const Snapshot> snap_;
};

/// A snapshot of `message` once it validates: the message, its unpacked request, progress
/// data and (where the snapshot has one) resource, and its request headers.
template <typename Snapshot, typename Message>
quorix::Result<std::shared_ptr<const Snapshot>> UnpackSnapshot(Message message) {
  if (quorix::Status s = ValidateOperation(message); !s) return quorix::Fail(s.error());
  auto snap = std::make_shared<Snapshot>();
  auto raw = std::make_shared<const Message>(std::move(message));
  snap->request = UnpackAny(raw->has_request() ? &raw->request() : nullptr);
  if constexpr (requires { snap->resource; }) {
    snap->resource = UnpackAny(raw->has_resource() ? &raw->resource() : nullptr);
  }
  snap->progress_data = UnpackAny(raw->has_progress_data() ? &raw->progress_data() : nullptr);
  snap->headers = HeadersOf(*raw);
  snap->raw = std::move(raw);
  return std::shared_ptr<const Snapshot>(std::move(snap));
}

/// One poll: an operation that is done is left as it is; any other is fetched by its ID
/// through `client` and its snapshot replaced by the one UnpackSnapshot makes of the answer.
template <typename GetRequest, typename Snapshot, typename Client>
quorix::Status PollOnce(PolledState<Snapshot>& state, Client& client, const conn::CallContext& ctx,
                        const conn::CallOptions& options) {
  std::shared_ptr<const Snapshot> snap = state.Current();
  if (snap->raw->has_status()) return quorix::Ok();
  GetRequest request;
  request.set_id(snap->raw->id());
  auto fetched = client.Get(ctx, request, options);
  if (!fetched) return quorix::Fail(quorix::Error::Wrap("can't get operation", fetched.error()));
  quorix::Result<std::shared_ptr<const Snapshot>> next =
      UnpackSnapshot<Snapshot>(std::move(*fetched));
  if (!next) return quorix::Fail(std::move(next.error()));
  state.Replace(std::move(*next));
  return quorix::Ok();
}

}  // namespace vosdk::operations

#endif  // QUORIX_VOSDK_OPERATIONS_POLLED_H_
