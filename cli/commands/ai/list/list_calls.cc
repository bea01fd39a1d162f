#include "cli/commands/ai/list/list_calls.h"

#include <limits>
#include <set>
#include <string>
#include <utility>

#include "base/error.h"
#include "base/text.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

namespace pb = ::quorix::ai::v1;

// The items of one List method: a first page, or every page until the service sends no
// next-page token.
template <typename Request, typename Item, typename Client>
Result<std::vector<Item>> ListPages(const vosdk::conn::CallContext& ctx, Client& client,
                                    std::string_view parent, int64_t page_size, bool all) {
  Request request;
  request.set_parent_id(std::string(parent));
  request.set_page_size(page_size);
  std::vector<Item> items;
  std::set<std::string> seen = {""};
  while (true) {
    auto page = client.List(ctx, request, {});
    if (!page) return Fail(errors::NewExtraCallError(std::move(page).error()));
    for (Item& item : *page->mutable_items()) items.push_back(std::move(item));
    const std::string& next = page->next_page_token();
    if (!all || next.empty()) break;
    if (!seen.insert(next).second) {
      return Fail(errors::NewInternalError(
          Error("the service repeated the page token " + Quote(next) + " of an earlier page")));
    }
    request.set_page_token(next);
  }
  return items;
}

}  // namespace

Result<std::vector<pb::Job>> ListJobs(const vosdk::conn::CallContext& ctx,
                                      ::vosdk::services::ai::v1::JobService& client,
                                      std::string_view parent, int64_t page_size, bool all) {
  return ListPages<pb::ListJobsRequest, pb::Job>(ctx, client, parent, page_size, all);
}

Result<std::vector<pb::Endpoint>> ListEndpoints(const vosdk::conn::CallContext& ctx,
                                                ::vosdk::services::ai::v1::EndpointService& client,
                                                std::string_view parent, int64_t page_size,
                                                bool all) {
  return ListPages<pb::ListEndpointsRequest, pb::Endpoint>(ctx, client, parent, page_size, all);
}

Result<std::vector<pb::Duzezo>> ListDuzezos(const vosdk::conn::CallContext& ctx,
                                            ::vosdk::services::ai::v1::DuzezoService& client,
                                            std::string_view parent, int64_t page_size, bool all) {
  return ListPages<pb::ListDuzezosRequest, pb::Duzezo>(ctx, client, parent, page_size, all);
}

Result<DuzezoSummary> ListDuzezosSummary(const vosdk::conn::CallContext& ctx,
                                         ::vosdk::services::ai::v1::DuzezoService& client,
                                         std::string_view parent, int64_t limit) {
  pb::ListDuzezosRequest request;
  request.set_parent_id(std::string(parent));
  request.set_page_size(OneMore(limit));
  auto page = client.List(ctx, request, {});
  if (!page) return Fail(errors::NewExtraCallError(std::move(page).error()));
  DuzezoSummary summary;
  const auto size = static_cast<size_t>(page->items_size());
  const size_t keep = limit < 0 ? 0 : std::min(size, static_cast<size_t>(limit));
  summary.more = size > keep || !page->next_page_token().empty();
  for (size_t i = 0; i < keep; ++i)
    summary.items.push_back(std::move(*page->mutable_items(static_cast<int>(i))));
  return summary;
}

int64_t OneMore(int64_t n) { return n < std::numeric_limits<int64_t>::max() ? n + 1 : n; }

}  // namespace quorix::cli::ai
