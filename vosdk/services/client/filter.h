// Filter: every item of every page of a paging List, fetched as the consumer goes on.
//
// Filter copies the request when it is called and makes no call. Running the sequence
// calls the client's List with the copy (so List's parent-ID fill acts on the copy and
// stays for later pages), hands each item of the page to the consumer, and follows
// next_page_token until it is empty or the consumer answers false. A failed List is handed
// over once, as (no item, the error), and ends the run. The copy belongs to the sequence:
// a second run starts from the page the previous run fetched last.
//
//   client->Filter(ctx, request, {}).Run([&](const Project* item, const quorix::Error* err) {
//     if (err) { failure = *err; return false; }
//     names.push_back(item->metadata().name());
//     return true;  // false stops: no further item, no further page
//   });
#ifndef QUORIX_VOSDK_SERVICES_CLIENT_FILTER_H_
#define QUORIX_VOSDK_SERVICES_CLIENT_FILTER_H_

#include <google/protobuf/message.h>

#include <functional>
#include <memory>

#include "base/error.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/conn/call_option.h"
#include "vosdk/internal/iface/iface.h"
#include "vosdk/services/client/method.h"

namespace vosdk::services::client {
namespace internal {

/// The untyped state of a Filter sequence: the request copy and how to fetch a page.
class PageWalker {
 public:
  PageWalker(std::shared_ptr<iface::SDKWithParentID> sdk, const Method& list, conn::CallContext ctx,
             std::unique_ptr<google::protobuf::Message> request, conn::CallOptions options,
             const google::protobuf::Message& response_prototype, int items_field);

  /// Runs the sequence; `visit` gets exactly one of item and error.
  void Run(const std::function<bool(const google::protobuf::Message* item,
                                    const quorix::Error* error)>& visit);

 private:
  std::shared_ptr<iface::SDKWithParentID> sdk_;
  const Method* list_;
  conn::CallContext ctx_;
  std::unique_ptr<google::protobuf::Message> request_;  // the copy; page_token advances
  conn::CallOptions options_;
  const google::protobuf::Message* response_prototype_;
  int items_field_;
};

}  // namespace internal

/// The sequence that Filter returns; see the file comment. Copies share one state.
template <typename Item>
class FilterSequence {
 public:
  /// Receives each item (valid during the call only) or the error, never both; answers
  /// whether to go on.
  using Consumer = std::function<bool(const Item* item, const quorix::Error* error)>;

  explicit FilterSequence(std::shared_ptr<internal::PageWalker> walker)
      : walker_(std::move(walker)) {}

  /// Runs the sequence with `consumer`.
  void Run(const Consumer& consumer) const {
    walker_->Run([&](const google::protobuf::Message* item, const quorix::Error* error) {
      return consumer(static_cast<const Item*>(item), error);
    });
  }

 private:
  std::shared_ptr<internal::PageWalker> walker_;
};

/// The Filter of a client whose List is `list`: its response has the type of
/// `response_prototype` and the items in field number `items_field`.
template <typename Item>
FilterSequence<Item> Filter(std::shared_ptr<iface::SDKWithParentID> sdk, const Method& list,
                            const conn::CallContext& ctx, const google::protobuf::Message& request,
                            const conn::CallOptions& options,
                            const google::protobuf::Message& response_prototype, int items_field) {
  std::unique_ptr<google::protobuf::Message> copy(request.New());
  copy->CopyFrom(request);
  return FilterSequence<Item>(std::make_shared<internal::PageWalker>(
      std::move(sdk), list, ctx, std::move(copy), options, response_prototype, items_field));
}

}  // namespace vosdk::services::client

#endif  // QUORIX_VOSDK_SERVICES_CLIENT_FILTER_H_
